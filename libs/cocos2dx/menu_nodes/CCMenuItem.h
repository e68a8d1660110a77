#ifndef CC_MENU_ITEM_H
#define CC_MENU_ITEM_H

#include "base_nodes/CCNodeRGBA.h"

namespace cocos2d {

// A pressable node of a CCMenu, anchored at its centre; its content size is the area that takes
// touches.
class CCMenuItem : public CCNodeRGBA {
public:
    CCMenuItem();

    // Autoreleased.
    static CCMenuItem* create(CCObject* target, SEL_MenuHandler selector);
    // The target is not retained: it is usually an ancestor of the item.
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector);

    // Calls the target's selector with the item, when the item is enabled and has both.
    virtual void activate();
    // The finger is on the item, or left it.
    virtual void selected() { m_bSelected = true; }
    virtual void unselected() { m_bSelected = false; }
    bool isSelected() const { return m_bSelected; }
    // A disabled item takes no touches and activates nothing.
    virtual void setEnabled(bool enabled) { m_bEnabled = enabled; }
    bool isEnabled() const { return m_bEnabled; }

private:
    CCObject* m_pListener = nullptr;
    SEL_MenuHandler m_pfnSelector = nullptr;
    bool m_bSelected = false;
    bool m_bEnabled = true;
};

// An item shown by an image node, with another image while it is pressed. The images are children of
// the item at its origin; the item is as large as its normal image.
class CCMenuItemSprite : public CCMenuItem {
public:
    // Null images are allowed: no normal image leaves the item 0 x 0, so nothing can press it; no
    // selected image keeps the normal one showing while pressed.
    bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                              SEL_MenuHandler selector);

    CCNode* getNormalImage() const { return m_pNormalImage; }
    CCNode* getSelectedImage() const { return m_pSelectedImage; }

    void selected() override;
    void unselected() override;

private:
    CCNode* adopt(CCNode* image);
    void showImages();

    CCNode* m_pNormalImage = nullptr;  // children; the item holds them through its child list
    CCNode* m_pSelectedImage = nullptr;
};

// A CCMenuItemSprite whose images are sprites of image files.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    // Autoreleased. An image that does not load is left out, as for a null image of CCMenuItemSprite.
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, CCObject* target,
                                   SEL_MenuHandler selector);
};

}  // namespace cocos2d

#endif
