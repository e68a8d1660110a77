#ifndef CC_TOUCH_DELEGATE_H
#define CC_TOUCH_DELEGATE_H

namespace cocos2d {

class CCEvent;
class CCTouch;

// A targeted touch handler. Returning true from ccTouchBegan claims the touch: only claimed touches are
// followed by ccTouchMoved and then ccTouchEnded or ccTouchCancelled.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() {}

    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
        return false;
    }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }
};

}  // namespace cocos2d

#endif
