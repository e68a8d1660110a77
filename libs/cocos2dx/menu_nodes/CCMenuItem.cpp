/*
 * Implements menu items. A base item calls its target's selector when activated. A sprite item
 * adds its normal and selected images as children and shows one as its selected state changes. An
 * image item loads both images from files.
 */
#include "menu_nodes/CCMenuItem.h"

#include "sprite_nodes/CCSprite.h"

namespace cocos2d {

CCMenuItem::CCMenuItem() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCMenuItem* CCMenuItem::create(CCObject* target, SEL_MenuHandler selector) {
    CCMenuItem* item = new CCMenuItem();
    item->initWithTarget(target, selector);
    item->autorelease();
    return item;
}

bool CCMenuItem::initWithTarget(CCObject* target, SEL_MenuHandler selector) {
    m_pListener = target;
    m_pfnSelector = selector;
    // Target and selector are stored before the node init runs.
    return CCNodeRGBA::init();
}

void CCMenuItem::activate() {
    // Calls the member-function pointer on the target, passing the item as the sender.
    if (m_bEnabled && m_pListener != nullptr && m_pfnSelector != nullptr)
        (m_pListener->*m_pfnSelector)(this);
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                            SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector))
        return false;
    m_pNormalImage = adopt(normalSprite);
    m_pSelectedImage = adopt(selectedSprite);
    setContentSize(m_pNormalImage != nullptr ? m_pNormalImage->getContentSize() : CCSizeZero);
    showImages();
    return true;
}

CCNode* CCMenuItemSprite::adopt(CCNode* image) {
    if (image != nullptr) {
        // Places the image's lower-left corner at the item's origin, so it covers the item's touch
        // area.
        image->setAnchorPoint(CCPointZero);
        image->setPosition(CCPointZero);
        addChild(image);
    }
    return image;
}

void CCMenuItemSprite::selected() {
    // The base call comes first so that showImages reads the new selected state.
    CCMenuItem::selected();
    showImages();
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    showImages();
}

void CCMenuItemSprite::showImages() {
    const bool pressedLook = isSelected() && m_pSelectedImage != nullptr;
    if (m_pNormalImage != nullptr)
        m_pNormalImage->setVisible(!pressedLook);
    if (m_pSelectedImage != nullptr)
        m_pSelectedImage->setVisible(pressedLook);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, CCObject* target,
                                         SEL_MenuHandler selector) {
    CCMenuItemImage* item = new CCMenuItemImage();
    item->initWithNormalSprite(CCSprite::create(normalImage), CCSprite::create(selectedImage), target,
                               selector);
    item->autorelease();
    return item;
}

}  // namespace cocos2d
