#ifndef CC_ACTION_INTERVAL_H
#define CC_ACTION_INTERVAL_H

#include <vector>

#include "actions/CCAction.h"
#include "cocoa/CCGeometry.h"

namespace cocos2d {

// An action that runs over its duration. The first step after a start counts as time 0: the delta
// time it carries was spent before the action started.
class CCActionInterval : public CCFiniteTimeAction {
public:
    // A duration of 0 stands for the smallest positive one, so the action still ends.
    explicit CCActionInterval(float duration);

    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    bool isDone() override { return m_elapsed >= m_fDuration; }
    float getElapsed() const { return m_elapsed; }

private:
    float m_elapsed = 0.0f;
    bool m_bFirstTick = true;
};

// Moves the target in a straight line from where it is at the start to a position.
class CCMoveTo : public CCActionInterval {
public:
    CCMoveTo(float duration, const CCPoint& position) : CCActionInterval(duration), m_endPosition(position) {}
    static CCMoveTo* create(float duration, const CCPoint& position);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;

private:
    CCPoint m_startPosition;
    CCPoint m_endPosition;
};

// Opacity from 0 to 255 on a target with a colour and opacity; nothing on any other node.
class CCFadeIn : public CCActionInterval {
public:
    explicit CCFadeIn(float duration) : CCActionInterval(duration) {}
    static CCFadeIn* create(float duration);

    void update(float t) override;
};

// Opacity from 255 to 0, as CCFadeIn.
class CCFadeOut : public CCActionInterval {
public:
    explicit CCFadeOut(float duration) : CCActionInterval(duration) {}
    static CCFadeOut* create(float duration);

    void update(float t) override;
};

// Runs actions one after the other.
class CCSequence : public CCActionInterval {
public:
    explicit CCSequence(const std::vector<CCFiniteTimeAction*>& actions);
    ~CCSequence() override;
    // The actions, then NULL. Null when the list is empty.
    static CCSequence* create(CCFiniteTimeAction* action1, ...);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    void stop() override;

private:
    void stopRunningAction();

    std::vector<CCFiniteTimeAction*> m_actions;  // retained
    std::vector<float> m_ends;                   // the time each action ends, from the sequence's start
    int m_running = -1;                          // the action started and not yet stopped, -1: none
};

// Restarts an action each time it ends, without end.
class CCRepeatForever : public CCActionInterval {
public:
    explicit CCRepeatForever(CCActionInterval* action);
    ~CCRepeatForever() override;
    // Null when action is null.
    static CCRepeatForever* create(CCActionInterval* action);

    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    bool isDone() override { return false; }
    void stop() override;

private:
    CCActionInterval* m_pInnerAction;  // retained
};

}  // namespace cocos2d

#endif
