#ifndef CC_ACTION_H
#define CC_ACTION_H

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCNode;

enum {
    kCCActionTagInvalid = -1,
};

// Something a node does over time, run by the action manager. The action does not own its target: the
// action manager holds the target while the action runs.
class CCAction : public CCObject {
public:
    CCAction() {}

    // Called once when the action starts running on target.
    virtual void startWithTarget(CCNode* target) {
        m_pTarget = target;
        m_pOriginalTarget = target;
    }
    // Called by the action manager each tick with the delta time until isDone. Actions of a duration
    // turn it into update(t), t the share of the duration gone, from 0 to 1.
    virtual void step(float dt) = 0;
    virtual bool isDone() { return true; }
    // Called once when the action has run its course; forgets the target.
    virtual void stop() { m_pTarget = nullptr; }

    CCNode* getTarget() const { return m_pTarget; }
    // The target of the last start; kept after stop, so the action can still be found by it.
    CCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    CCNode* m_pTarget = nullptr;
    CCNode* m_pOriginalTarget = nullptr;
    int m_nTag = kCCActionTagInvalid;
};

// An action of known duration, in seconds.
class CCFiniteTimeAction : public CCAction {
public:
    explicit CCFiniteTimeAction(float duration) : m_fDuration(duration) {}

    float getDuration() const { return m_fDuration; }

protected:
    float m_fDuration;
};

}  // namespace cocos2d

#endif
