#include "base_nodes/CCNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "platform/CCCommon.h"

namespace cocos2d {

namespace {
// Stamps each insertion so that the earliest added child can be told among children of any z order.
unsigned int s_globalOrderOfArrival = 0;
}  // namespace

CCNode::CCNode() {
    CCDirector* director = CCDirector::sharedDirector();
    m_pScheduler = director->getScheduler();
    m_pScheduler->retain();
    m_pActionManager = director->getActionManager();
    m_pActionManager->retain();
}

CCNode::~CCNode() {
    std::vector<CCNode*> children;
    children.swap(m_children);
    for (CCNode* child : children) {
        child->m_pParent = nullptr;
        child->release();
    }
    m_pActionManager->release();
    m_pScheduler->release();
    CC_SAFE_RELEASE(m_pUserObject);
}

void CCNode::setUserObject(CCObject* object) {
    CC_SAFE_RETAIN(object);
    // Released last: the old object may lead back to this node.
    CCObject* old = m_pUserObject;
    m_pUserObject = object;
    CC_SAFE_RELEASE(old);
}

CCNode* CCNode::create() {
    return autoreleaseInitialised(new CCNode());
}

bool CCNode::init() {
    return true;
}

void CCNode::addChild(CCNode* child) {
    addChild(child, child != nullptr ? child->m_nZOrder : 0);
}

void CCNode::addChild(CCNode* child, int zOrder) {
    addChild(child, zOrder, child != nullptr ? child->m_nTag : kCCNodeTagInvalid);
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    bool refused = child == nullptr || child->m_pParent != nullptr;
    // A node under itself would make the graph a cycle.
    for (CCNode* ancestor = this; ancestor != nullptr && !refused; ancestor = ancestor->m_pParent) {
        refused = ancestor == child;
    }
    if (refused) {
        CCLog("CCNode::addChild: the child is null, has a parent already or is an ancestor of this node");
        return;
    }
    child->retain();
    child->m_pParent = this;
    child->m_nTag = tag;
    insertChild(child, zOrder);
    if (m_bRunning)
        child->onEnter();
}

void CCNode::insertChild(CCNode* child, int zOrder) {
    child->m_nZOrder = zOrder;
    child->m_uOrderOfArrival = ++s_globalOrderOfArrival;
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                                [](int z, const CCNode* node) { return z < node->m_nZOrder; });
    m_children.insert(pos, child);
}

void CCNode::reorderChild(CCNode* child, int zOrder) {
    if (child == nullptr || child->m_pParent != this)
        return;
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    insertChild(child, zOrder);
}

void CCNode::setZOrder(int zOrder) {
    if (m_pParent != nullptr) {
        m_pParent->reorderChild(this, zOrder);
    } else {
        m_nZOrder = zOrder;
    }
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (child == nullptr || child->m_pParent != this)
        return;
    detachChild(child, cleanup);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (m_pParent != nullptr)
        m_pParent->removeChild(this, cleanup);
}

void CCNode::detachChild(CCNode* child, bool cleanup) {
    // The child's onExit may remove it from here itself; it must outlive both calls.
    child->retain();
    if (child->m_bRunning)
        child->onExit();
    if (cleanup)
        child->cleanup();
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_pParent = nullptr;
        child->release();
    }
    child->release();
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Children that the leaving children add meanwhile stay.
    for (CCNode* child : retainedChildren()) {
        if (child->m_pParent == this)
            detachChild(child, cleanup);
        child->release();
    }
}

CCNode* CCNode::getChildByTag(int tag) const {
    CCNode* first = nullptr;
    for (CCNode* child : m_children) {
        if (child->m_nTag == tag &&
            (first == nullptr || child->m_uOrderOfArrival < first->m_uOrderOfArrival)) {
            first = child;
        }
    }
    return first;
}

void CCNode::setPosition(const CCPoint& position) {
    m_obPosition = position;
}

void CCNode::setScale(float scale) {
    m_fScaleX = scale;
    m_fScaleY = scale;
}

CCPoint CCNode::getAnchorPointInPoints() const {
    return CCPoint(m_obAnchorPoint.x * m_obContentSize.width, m_obAnchorPoint.y * m_obContentSize.height);
}

CCPoint CCNode::anchorInParent() const {
    return m_bIgnoreAnchorPointForPosition ? m_obPosition + getAnchorPointInPoints() : m_obPosition;
}

CCPoint CCNode::toParentSpace(const CCPoint& point) const {
    const CCPoint anchor = getAnchorPointInPoints();
    const CCPoint origin = anchorInParent();
    return CCPoint(origin.x + (point.x - anchor.x) * m_fScaleX, origin.y + (point.y - anchor.y) * m_fScaleY);
}

CCPoint CCNode::fromParentSpace(const CCPoint& point) const {
    const CCPoint anchor = getAnchorPointInPoints();
    const CCPoint origin = anchorInParent();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return CCPoint(m_fScaleX != 0 ? anchor.x + (point.x - origin.x) / m_fScaleX : nan,
                   m_fScaleY != 0 ? anchor.y + (point.y - origin.y) / m_fScaleY : nan);
}

CCRect CCNode::boundingBox() const {
    const CCPoint a = toParentSpace(CCPointZero);
    const CCPoint b = toParentSpace(CCPoint(m_obContentSize.width, m_obContentSize.height));
    return CCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) const {
    return fromParentSpace(m_pParent != nullptr ? m_pParent->convertToNodeSpace(worldPoint) : worldPoint);
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) const {
    const CCPoint inParent = toParentSpace(nodePoint);
    return m_pParent != nullptr ? m_pParent->convertToWorldSpace(inParent) : inParent;
}

std::vector<CCNode*> CCNode::retainedChildren() const {
    for (CCNode* child : m_children)
        child->retain();
    return m_children;
}

void CCNode::onEnter() {
    m_bRunning = true;
    for (CCNode* child : retainedChildren()) {
        // A child's onEnter may remove siblings or take this node out of the scene again.
        if (m_bRunning && child->m_pParent == this && !child->m_bRunning)
            child->onEnter();
        child->release();
    }
    resumeSchedulerAndActions();
}

void CCNode::onExit() {
    pauseSchedulerAndActions();
    m_bRunning = false;
    for (CCNode* child : retainedChildren()) {
        if (child->m_pParent == this && child->m_bRunning)
            child->onExit();
        child->release();
    }
}

void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (CCNode* child : retainedChildren()) {
        child->cleanup();
        child->release();
    }
}

void CCNode::visit() {
    if (!m_bVisible)
        return;
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_nZOrder < 0; ++i)
        m_children[i]->visit();
    draw();
    for (; i < m_children.size(); ++i)
        m_children[i]->visit();
}

CCAction* CCNode::runAction(CCAction* action) {
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions() {
    m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    m_pActionManager->removeAction(action);
}

unsigned int CCNode::numberOfRunningActions() {
    return m_pActionManager->numberOfRunningActionsInTarget(this);
}

void CCNode::scheduleUpdate() {
    m_pScheduler->scheduleUpdateForTarget(this, 0, !m_bRunning);
}

void CCNode::unscheduleUpdate() {
    m_pScheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    m_pScheduler->scheduleSelector(selector, this, interval, !m_bRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

void CCNode::setScheduler(CCScheduler* scheduler) {
    if (scheduler == nullptr || scheduler == m_pScheduler)
        return;
    unscheduleAllSelectors();
    scheduler->retain();
    m_pScheduler->release();
    m_pScheduler = scheduler;
}

void CCNode::setActionManager(CCActionManager* actionManager) {
    if (actionManager == nullptr || actionManager == m_pActionManager)
        return;
    stopAllActions();
    actionManager->retain();
    m_pActionManager->release();
    m_pActionManager = actionManager;
}

}  // namespace cocos2d
