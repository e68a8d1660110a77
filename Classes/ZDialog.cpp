#include "ZDialog.h"

#include "UpdateImages.h"
#include "label_nodes/CCLabelTTF.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"

using namespace cocos2d;

namespace {

// Black text with a thin white outline, placed in the background's own coordinates.
CCLabelTTF* dialogText(const char* text, int fontSize, const CCPoint& position, const CCPoint& anchor) {
    CCLabelTTF* label = CCLabelTTF::create(text, "Verdana", static_cast<float>(fontSize));
    label->setPosition(position);
    label->setColor(ccc3(0, 0, 0));
    label->enableStroke(ccc3(255, 255, 255), 1.0f, true);
    label->setAnchorPoint(anchor);
    return label;
}

}  // namespace

ZDialog* ZDialog::create(const char* title, const char* message, int fontSize) {
    ZDialog* dialog = new ZDialog();
    if (!dialog->init(title, message, fontSize)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ZDialog::init(const char* title, const char* message, int fontSize) {
    if (!CCNode::init())
        return false;
    _delegate = nullptr;

    // Without its image the background is a bare node, so that the texts and the button still show.
    CCNode* background = CCSprite::create(UpdateImages::kDialogBackground);
    if (background == nullptr)
        background = CCNode::create();
    background->setAnchorPoint(ccp(0.5f, 0.5f));
    background->addChild(dialogText(title, fontSize, ccp(250, 300), ccp(0, 0)));
    CCLabelTTF* text = dialogText(message, fontSize, ccp(312, 240), ccp(0.5f, 1));
    text->setDimensions(CCSizeMake(500, 0));
    text->setHorizontalAlignment(kCCTextAlignmentCenter);
    background->addChild(text);
    background->setScale(0.8f);
    addChild(background);

    CCMenuItemImage* button = CCMenuItemImage::create(UpdateImages::kButton, UpdateImages::kButtonPressed,
                                                      this, menu_selector(ZDialog::sureCallback));
    CCSprite* caption = CCSprite::create(UpdateImages::kButtonCaption);
    if (caption != nullptr) {
        caption->setPosition(ccp(100, 40));
        button->addChild(caption);
    }
    button->setPosition(ccp(0, -100));
    CCMenu* menu = CCMenu::create(button, nullptr);
    menu->setPosition(ccp(0, 0));
    addChild(menu);
    return true;
}

void ZDialog::sureCallback(CCObject*) {
    CCLog("sure callback");
    if (_delegate != nullptr)
        _delegate->onSure();
}
