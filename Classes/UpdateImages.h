#ifndef ZELVO_UPDATEIMAGES_H
#define ZELVO_UPDATEIMAGES_H

// The images that the update screen, its progress bar and its dialog load, by their names in the bundle
// (each may be stored scrambled). The screen works without any of them, but the dialog's button takes its
// size from its normal image: without that image the button cannot be pressed, so an update found cannot
// be confirmed. The screen loads its background and its progress bar's images (the bar hidden) whenever it
// is built; the dialog's only when an update is found, which takes a local resource version.
namespace UpdateImages {

const char* const kBackground = "res/loader.jpg";
const char* const kDialogBackground = "res/ui/ui_message_bg.png";
const char* const kButton = "res/ui/shop/ui_shop_unselectpack_btn.png";
const char* const kButtonPressed = "res/ui/shop/ui_shop_selectpack_btn.png";
const char* const kButtonCaption = "res/ui/ui_sure_text.png";
const char* const kBarFrame = "res/ui_loading_frame.png";
const char* const kBar = "res/ui_loading_frame_bar.png";
const char* const kBarLight = "res/ui_loading_frame_light.png";

const char* const kAll[] = {kBackground,    kDialogBackground, kButton, kButtonPressed,
                            kButtonCaption, kBarFrame,         kBar,    kBarLight};
const char* const kScreen[] = {kBackground, kBarFrame, kBar, kBarLight};

}  // namespace UpdateImages

#endif
