#include "UIScreen.h"

UIScreen* UIScreen::mainScreen() {
    static UIScreen screen;
    return &screen;
}

CGSize UIScreen::pixelSize(UIInterfaceOrientation orientation) const {
    const CGSize points = bounds().size;
    const CGSize pixels{points.width * scale(), points.height * scale()};
    return UIInterfaceOrientationIsLandscape(orientation) ? CGSize{pixels.height, pixels.width} : pixels;
}
