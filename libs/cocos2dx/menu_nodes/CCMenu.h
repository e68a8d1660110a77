#ifndef CC_MENU_H
#define CC_MENU_H

#include <cstdarg>

#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "touch_dispatcher/CCTouchDelegate.h"

namespace cocos2d {

class CCMenuItem;

enum {
    // Menus see touches before the handlers of the default priority 0.
    kCCMenuHandlerPriority = -128,
};

// A full-window layer of menu items, placed by its lower-left corner and centred on the window until
// placed otherwise. While it is running it takes touches from the director's touch dispatcher with
// kCCMenuHandlerPriority, and swallows those that begin on one of its items. A touch that begins on an
// item shows the item pressed while the finger stays on it and activates it when it ends there.
class CCMenu : public CCLayer, public CCTouchDelegate {
public:
    ~CCMenu() override;

    // Autoreleased. The items follow as a list ended by null.
    static CCMenu* create();
    static CCMenu* create(CCMenuItem* item, ...);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list otherItems);

    bool init() override;

    void setEnabled(bool enabled) { m_bEnabled = enabled; }
    bool isEnabled() const { return m_bEnabled; }

    void onEnter() override;
    void onExit() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

private:
    // The topmost visible, enabled item under the touch, or null.
    CCMenuItem* itemForTouch(CCTouch* touch) const;
    // Lets go of the pressed item without activating it.
    void cancelPress();

    CCMenuItem* m_pPressedItem = nullptr;  // the item the tracked touch began on, retained
    bool m_bEnabled = true;
};

}  // namespace cocos2d

#endif
