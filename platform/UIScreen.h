#ifndef ZELVO_PLATFORM_UISCREEN_H
#define ZELVO_PLATFORM_UISCREEN_H

#include "CGGeometry.h"
#include "UIInterfaceOrientation.h"

// The main screen of a Retina iPhone: 320 x 480 points held in portrait, 2 pixels per point.
class UIScreen {
public:
    static UIScreen* mainScreen();

    CGRect bounds() const { return CGRectMake(0, 0, 320, 480); }
    CGFloat scale() const { return 2; }

    // The pixels the interface covers when turned to the orientation: the bounds times the scale, the
    // long side across in landscape. The game only accepts landscape, so the engine's frame is
    // pixelSize(UIInterfaceOrientationLandscapeRight), 960 x 640.
    CGSize pixelSize(UIInterfaceOrientation orientation) const;

private:
    UIScreen() = default;
};

#endif
