#ifndef CC_TOUCH_DISPATCHER_H
#define CC_TOUCH_DISPATCHER_H

#include <map>
#include <memory>
#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCEvent;
class CCTouch;
class CCTouchDelegate;

// Hands touches to targeted handlers. Handlers of lower priority values see a touch first, those of
// equal priority in the order they were added. A swallowing handler that claims a touch hides it from
// the handlers after it. The host feeds touches in world coordinates. Main thread only.
class CCTouchDispatcher : public CCObject {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;

    // A delegate that is a CCObject is retained while it is registered. Adding a registered delegate
    // again changes nothing.
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    // Safe inside a handler's callback: the delegate hears nothing more, not even of touches it claimed.
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();

    // A touch went down, moved, went up or was cancelled at `location`. Began for an id that is already
    // down, and the others for an id that is not, are ignored.
    void handleTouchBegan(int id, const CCPoint& location);
    void handleTouchMoved(int id, const CCPoint& location);
    void handleTouchEnded(int id, const CCPoint& location);
    void handleTouchCancelled(int id, const CCPoint& location);
    // A touch of an id not in use that goes down and up at `location`.
    void dispatchTap(const CCPoint& location);

private:
    enum Phase { kBegan, kMoved, kEnded, kCancelled };
    struct Handler;

    void dispatch(Phase phase, CCTouch* touch);
    // The touch of `id` moved to `location`, or null when that id is not down.
    CCTouch* follow(int id, const CCPoint& location);
    void finish(Phase phase, int id, const CCPoint& location);

    std::vector<std::shared_ptr<Handler>> m_handlers;  // in the order they see touches
    std::map<int, CCTouch*> m_touches;                 // the touches that are down, each retained
    CCEvent* m_pEvent;
};

}  // namespace cocos2d

#endif
