#ifndef CC_OBJECT_H
#define CC_OBJECT_H

#include "include/CCPlatformMacros.h"

namespace cocos2d {

class CCNode;
class CCObject;

typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);

#define schedule_selector(_SELECTOR) static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR)
#define menu_selector(_SELECTOR) static_cast<cocos2d::SEL_MenuHandler>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<cocos2d::SEL_CallFuncND>(&_SELECTOR)

// Reference-counted base of every engine object. `new` gives a count of 1; `autorelease` hands that
// reference to the pool drained at the end of the frame. Main thread only.
class CCObject {
public:
    CCObject();
    virtual ~CCObject();

    void retain();
    void release();  // deletes the object when the count reaches 0
    CCObject* autorelease();
    unsigned int retainCount() const { return m_uReference; }
    bool isSingleReference() const { return m_uReference == 1; }

    // Per-frame entry for scheduleUpdateForTarget.
    virtual void update(float dt) { (void)dt; }

    // Set by the script host when a script proxy stands for this object.
    bool m_bHasScriptObject = false;

protected:
    unsigned int m_uReference;
    unsigned int m_uAutoReleaseCount;

    friend class CCAutoreleasePool;
};

// Holds one reference to an object for a scope: script code called meanwhile may let go of every other.
class KeepAlive {
public:
    explicit KeepAlive(CCObject* object) : m_object(object) { m_object->retain(); }
    ~KeepAlive() { m_object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    CCObject* m_object;
};

}  // namespace cocos2d

#endif
