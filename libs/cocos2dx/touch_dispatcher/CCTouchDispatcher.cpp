#include "touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>
#include <set>

#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDelegate.h"

namespace cocos2d {

struct CCTouchDispatcher::Handler {
    Handler(CCTouchDelegate* d, int p, bool s)
        : delegate(d), object(dynamic_cast<CCObject*>(d)), priority(p), swallows(s) {
        CC_SAFE_RETAIN(object);
    }
    ~Handler() { CC_SAFE_RELEASE(object); }
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    CCTouchDelegate* delegate;
    CCObject* object;
    int priority;
    bool swallows;
    bool removed = false;
    std::set<int> claimed;  // ids of the touches it claimed that are still down
};

CCTouchDispatcher::CCTouchDispatcher() : m_pEvent(new CCEvent()) {}

CCTouchDispatcher::~CCTouchDispatcher() {
    removeAllDelegates();
    for (auto& entry : m_touches)
        entry.second->release();
    m_pEvent->release();
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (delegate == nullptr)
        return;
    for (const auto& h : m_handlers) {
        if (h->delegate == delegate)
            return;
    }
    auto pos = std::upper_bound(m_handlers.begin(), m_handlers.end(), priority,
                                [](int p, const std::shared_ptr<Handler>& h) { return p < h->priority; });
    m_handlers.insert(pos, std::make_shared<Handler>(delegate, priority, swallowsTouches));
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if ((*it)->delegate == delegate) {
            (*it)->removed = true;
            m_handlers.erase(it);
            return;
        }
    }
}

void CCTouchDispatcher::removeAllDelegates() {
    for (const auto& h : m_handlers)
        h->removed = true;
    m_handlers.clear();
}

void CCTouchDispatcher::handleTouchBegan(int id, const CCPoint& location) {
    if (m_touches.count(id) != 0)
        return;
    CCTouch* touch = new CCTouch(id, location);
    m_touches[id] = touch;
    dispatch(kBegan, touch);
}

void CCTouchDispatcher::handleTouchMoved(int id, const CCPoint& location) {
    if (CCTouch* touch = follow(id, location))
        dispatch(kMoved, touch);
}

void CCTouchDispatcher::handleTouchEnded(int id, const CCPoint& location) {
    finish(kEnded, id, location);
}

void CCTouchDispatcher::handleTouchCancelled(int id, const CCPoint& location) {
    finish(kCancelled, id, location);
}

void CCTouchDispatcher::dispatchTap(const CCPoint& location) {
    int id = 0;
    while (m_touches.count(id) != 0)
        ++id;
    handleTouchBegan(id, location);
    handleTouchEnded(id, location);
}

CCTouch* CCTouchDispatcher::follow(int id, const CCPoint& location) {
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return nullptr;
    it->second->moveTo(location);
    return it->second;
}

void CCTouchDispatcher::finish(Phase phase, int id, const CCPoint& location) {
    CCTouch* touch = follow(id, location);
    if (touch == nullptr)
        return;
    // The id is free again before the handlers run, so that they may start a new touch with it.
    m_touches.erase(id);
    dispatch(phase, touch);
    touch->release();
}

void CCTouchDispatcher::dispatch(Phase phase, CCTouch* touch) {
    const int id = touch->getID();
    touch->retain();
    // Callbacks may add and remove handlers; those added now see only later touches.
    const std::vector<std::shared_ptr<Handler>> handlers = m_handlers;
    for (const auto& h : handlers) {
        if (h->removed)
            continue;
        bool claimed = false;
        if (phase == kBegan) {
            claimed = h->delegate->ccTouchBegan(touch, m_pEvent);
            if (claimed && !h->removed)
                h->claimed.insert(id);
        } else if (h->claimed.count(id) != 0) {
            claimed = true;
            if (phase != kMoved)
                h->claimed.erase(id);
            if (phase == kMoved) {
                h->delegate->ccTouchMoved(touch, m_pEvent);
            } else if (phase == kEnded) {
                h->delegate->ccTouchEnded(touch, m_pEvent);
            } else {
                h->delegate->ccTouchCancelled(touch, m_pEvent);
            }
        }
        if (claimed && h->swallows)
            break;
    }
    touch->release();
}

}  // namespace cocos2d
