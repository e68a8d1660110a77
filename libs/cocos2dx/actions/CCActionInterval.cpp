#include "actions/CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>

#include "base_nodes/CCNode.h"
#include "base_nodes/CCRGBAProtocol.h"

namespace cocos2d {

namespace {

template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

float clampUnit(float t) {
    return std::max(0.0f, std::min(1.0f, t));
}

void setOpacityShare(CCNode* target, float share) {
    if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(target)) {
        rgba->setOpacity(static_cast<GLubyte>(share * 255.0f + 0.5f));
    }
}

// An inner action that another node has started since runs there: only that node's run may step or stop
// it, or a step would reach the node after it is gone.
bool servesTarget(const CCAction* inner, const CCNode* target) {
    return inner->getTarget() == target;
}

float totalDuration(const std::vector<CCFiniteTimeAction*>& actions) {
    float total = 0.0f;
    for (const CCFiniteTimeAction* action : actions)
        total += action->getDuration();
    return total;
}

}  // namespace

CCActionInterval::CCActionInterval(float duration)
    : CCFiniteTimeAction(duration > 0.0f ? duration : FLT_EPSILON) {}

void CCActionInterval::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }
    update(clampUnit(m_elapsed / m_fDuration));
}

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position) {
    return autoreleased(new CCMoveTo(duration, position));
}

void CCMoveTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
}

void CCMoveTo::update(float t) {
    if (m_pTarget == nullptr)
        return;
    // Weighted this way both ends are exact: t = 1 puts the target on the end position to the bit.
    const float s = 1.0f - t;
    m_pTarget->setPosition(
        CCPoint(m_startPosition.x * s + m_endPosition.x * t, m_startPosition.y * s + m_endPosition.y * t));
}

CCFadeIn* CCFadeIn::create(float duration) {
    return autoreleased(new CCFadeIn(duration));
}

void CCFadeIn::update(float t) {
    setOpacityShare(m_pTarget, t);
}

CCFadeOut* CCFadeOut::create(float duration) {
    return autoreleased(new CCFadeOut(duration));
}

void CCFadeOut::update(float t) {
    setOpacityShare(m_pTarget, 1.0f - t);
}

CCSequence::CCSequence(const std::vector<CCFiniteTimeAction*>& actions)
    : CCActionInterval(totalDuration(actions)), m_actions(actions) {
    float end = 0.0f;
    for (CCFiniteTimeAction* action : m_actions) {
        action->retain();
        end += action->getDuration();
        m_ends.push_back(end);
    }
}

CCSequence::~CCSequence() {
    for (CCFiniteTimeAction* action : m_actions)
        action->release();
}

CCSequence* CCSequence::create(CCFiniteTimeAction* action1, ...) {
    std::vector<CCFiniteTimeAction*> actions;
    va_list args;
    va_start(args, action1);
    for (CCFiniteTimeAction* action = action1; action != nullptr;
         action = va_arg(args, CCFiniteTimeAction*)) {
        actions.push_back(action);
    }
    va_end(args);
    return actions.empty() ? nullptr : autoreleased(new CCSequence(actions));
}

void CCSequence::stopRunningAction() {
    if (m_running >= 0 && servesTarget(m_actions[m_running], m_pTarget))
        m_actions[m_running]->stop();
    m_running = -1;
}

void CCSequence::startWithTarget(CCNode* target) {
    stopRunningAction();
    CCActionInterval::startWithTarget(target);
}

void CCSequence::update(float t) {
    const float now = t * m_fDuration;
    const int last = static_cast<int>(m_actions.size()) - 1;
    int current = 0;
    while (current < last && now >= m_ends[current])
        ++current;
    // Actions passed over since the last update still get their final state before the next starts.
    while (m_running < current) {
        if (m_running >= 0 && servesTarget(m_actions[m_running], m_pTarget)) {
            m_actions[m_running]->update(1.0f);
            m_actions[m_running]->stop();
        }
        ++m_running;
        m_actions[m_running]->startWithTarget(m_pTarget);
    }
    CCFiniteTimeAction* action = m_actions[current];
    if (!servesTarget(action, m_pTarget))
        return;
    const float begin = current == 0 ? 0.0f : m_ends[current - 1];
    const float duration = action->getDuration();
    action->update(t >= 1.0f || duration <= 0.0f ? 1.0f : clampUnit((now - begin) / duration));
}

void CCSequence::stop() {
    stopRunningAction();
    CCActionInterval::stop();
}

CCRepeatForever::CCRepeatForever(CCActionInterval* action)
    : CCActionInterval(action->getDuration()), m_pInnerAction(action) {
    m_pInnerAction->retain();
}

CCRepeatForever::~CCRepeatForever() {
    m_pInnerAction->release();
}

CCRepeatForever* CCRepeatForever::create(CCActionInterval* action) {
    return action == nullptr ? nullptr : autoreleased(new CCRepeatForever(action));
}

void CCRepeatForever::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    if (!servesTarget(m_pInnerAction, m_pTarget))
        return;
    m_pInnerAction->step(dt);
    // A target of null: this action was stopped from inside the step.
    if (!m_pInnerAction->isDone() || m_pTarget == nullptr)
        return;
    // The time past the end belongs to the next round.
    const float overshoot = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
    m_pInnerAction->stop();
    m_pInnerAction->startWithTarget(m_pTarget);
    m_pInnerAction->step(0.0f);
    m_pInnerAction->step(overshoot);
}

void CCRepeatForever::stop() {
    if (servesTarget(m_pInnerAction, m_pTarget))
        m_pInnerAction->stop();
    CCActionInterval::stop();
}

}  // namespace cocos2d
