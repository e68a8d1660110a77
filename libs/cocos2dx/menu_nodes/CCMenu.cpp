/*
 * Handles a menu's touches. While on stage the menu is a swallowing targeted delegate. A touch
 * starts a press only if the menu is enabled, it and its ancestors are visible, and the touch hits
 * an item. The pressed item stays retained until the touch ends or is cancelled.
 */
#include "menu_nodes/CCMenu.h"

#include "CCDirector.h"
#include "menu_nodes/CCMenuItem.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace cocos2d {

CCMenu::~CCMenu() {
    // A menu destroyed during a press still gives up its reference to the pressed item.
    CC_SAFE_RELEASE(m_pPressedItem);
}

CCMenu* CCMenu::create() {
    return autoreleaseInitialised(new CCMenu());
}

CCMenu* CCMenu::create(CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu* CCMenu::createWithItems(CCMenuItem* firstItem, va_list otherItems) {
    CCMenu* menu = create();
    // Stops at the first null argument, which ends the list; if create failed, no items are added.
    for (CCMenuItem* item = firstItem; menu != nullptr && item != nullptr;
         item = va_arg(otherItems, CCMenuItem*)) {
        menu->addChild(item);
    }
    return menu;
}

bool CCMenu::init() {
    if (!CCLayer::init())
        return false;
    ignoreAnchorPointForPosition(true);
    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    // Items placed at (0, 0) therefore show at the window centre.
    setPosition(winSize.width / 2, winSize.height / 2);
    return true;
}

void CCMenu::onEnter() {
    CCLayer::onEnter();
    // Passing true claims the touches this menu accepts, so lower-priority handlers do not see
    // them.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kCCMenuHandlerPriority,
                                                                            true);
}

void CCMenu::onExit() {
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    // Unregisters first so no further touch arrives, then drops the press whose end will never
    // come.
    cancelPress();
    CCLayer::onExit();
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) const {
    const CCPoint location = touch->getLocation();
    const std::vector<CCNode*>& children = getChildren();
    // Walks the children from last to first, so where items overlap the later child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CCMenuItem* item = dynamic_cast<CCMenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled())
            continue;
        // Half-open, so that an empty item takes no touch.
        const CCSize size = item->getContentSize();
        // Example: a 100 x 40 item with its lower-left corner at world (0, 30). A touch at (20,
        // 70) maps to (20, 40) and misses, because the top edge is excluded.
        const CCPoint p = item->convertToNodeSpace(location);
        if (p.x >= 0 && p.x < size.width && p.y >= 0 && p.y < size.height)
            return item;
    }
    return nullptr;
}

void CCMenu::cancelPress() {
    if (m_pPressedItem == nullptr)
        return;
    m_pPressedItem->unselected();
    m_pPressedItem->release();
    m_pPressedItem = nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    (void)event;
    // Only one touch is tracked at a time; a second finger during a press is not claimed.
    if (m_pPressedItem != nullptr || !m_bEnabled)
        return false;
    for (const CCNode* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    m_pPressedItem = itemForTouch(touch);
    if (m_pPressedItem == nullptr)
        return false;
    // Retained so that removing the item mid-touch cannot free it before the end or cancel handler
    // uses it.
    m_pPressedItem->retain();
    m_pPressedItem->selected();
    return true;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    (void)event;
    if (m_pPressedItem == nullptr)
        return;
    // The look changes only on transitions, not on every move.
    const bool onItem = itemForTouch(touch) == m_pPressedItem;
    if (onItem != m_pPressedItem->isSelected()) {
        if (onItem) {
            m_pPressedItem->selected();
        } else {
            m_pPressedItem->unselected();
        }
    }
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    (void)event;
    CCMenuItem* pressed = m_pPressedItem;
    if (pressed == nullptr)
        return;
    // The item must outlive its own callback, which may take it or the menu away.
    pressed->retain();
    const bool onItem = itemForTouch(touch) == pressed;
    // The press is cleared first, so the item shows unselected and the menu holds no press when
    // the callback runs.
    cancelPress();
    if (onItem)
        pressed->activate();
    pressed->release();
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
    cancelPress();
}

}  // namespace cocos2d
