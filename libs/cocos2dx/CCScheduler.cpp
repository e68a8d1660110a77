#include "CCScheduler.h"

#include <algorithm>

namespace cocos2d {

CCScheduler::CCScheduler() {}

CCScheduler::~CCScheduler() {
    for (auto& it : m_targets) {
        const_cast<CCObject*>(it.first)->release();
    }
}

CCScheduler::Entry* CCScheduler::findTimer(SEL_SCHEDULE selector, const CCObject* target) const {
    for (const EntryPtr& e : m_timers) {
        if (!e->removed && e->target == target && e->selector == selector) return e.get();
    }
    return nullptr;
}

void CCScheduler::addEntry(const EntryPtr& entry, bool paused) {
    auto it = m_targets.find(entry->target);
    if (it == m_targets.end()) {
        entry->target->retain();
        it = m_targets.emplace(entry->target, TargetState{paused, 0}).first;
    }
    ++it->second.entries;
    if (entry->selector == nullptr) {
        auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), entry->priority,
                                    [](int priority, const EntryPtr& e) { return priority < e->priority; });
        m_updates.insert(pos, entry);
    } else {
        m_timers.push_back(entry);
    }
}

void CCScheduler::removeEntry(Entry* entry) {
    if (entry->removed) return;
    entry->removed = true;
    const CCObject* owner = entry->target;
    std::vector<EntryPtr>& list = entry->selector == nullptr ? m_updates : m_timers;
    // The erase may free the entry.
    list.erase(std::find_if(list.begin(), list.end(), [entry](const EntryPtr& e) { return e.get() == entry; }));
    auto it = m_targets.find(owner);
    if (--it->second.entries == 0) {
        CCObject* target = const_cast<CCObject*>(it->first);
        m_targets.erase(it);
        // Last: the release may destroy the target, whose destructor may call back into the scheduler.
        target->release();
    }
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval,
                                   unsigned int repeat, float delay, bool paused) {
    if (selector == nullptr || target == nullptr) return;
    if (Entry* existing = findTimer(selector, target)) {
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        return;
    }
    EntryPtr e = std::make_shared<Entry>(
        Entry{target, selector, 0, interval, repeat, delay, 0.0f, 0, delay > 0.0f, false});
    addEntry(e, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (target == nullptr || hasUpdate(target)) return;
    EntryPtr e = std::make_shared<Entry>(Entry{target, nullptr, priority, 0.0f, 0, 0.0f, 0.0f, 0, false, false});
    addEntry(e, paused);
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (Entry* e = findTimer(selector, target)) removeEntry(e);
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    for (const EntryPtr& e : m_updates) {
        if (e->target == target) {
            removeEntry(e.get());
            return;
        }
    }
}

void CCScheduler::unscheduleAllForTarget(CCObject* target) {
    if (m_targets.find(target) == m_targets.end()) return;
    // Keep the target alive until every entry is gone: the last removal releases it.
    target->retain();
    std::vector<EntryPtr> mine;
    for (const EntryPtr& e : m_timers)
        if (e->target == target) mine.push_back(e);
    for (const EntryPtr& e : m_updates)
        if (e->target == target) mine.push_back(e);
    for (const EntryPtr& e : mine) removeEntry(e.get());
    target->release();
}

void CCScheduler::pauseTarget(CCObject* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second.paused = true;
}

void CCScheduler::resumeTarget(CCObject* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second.paused = false;
}

bool CCScheduler::isTargetPaused(CCObject* target) {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

bool CCScheduler::isScheduled(SEL_SCHEDULE selector, CCObject* target) const {
    return findTimer(selector, target) != nullptr;
}

bool CCScheduler::hasUpdate(const CCObject* target) const {
    return std::any_of(m_updates.begin(), m_updates.end(), [target](const EntryPtr& e) { return e->target == target; });
}

// Returns true when the timer has run its course.
bool CCScheduler::runTimer(Entry& e, float dt) {
    e.elapsed += dt;
    const float due = e.useDelay ? e.delay : e.interval;
    if (e.elapsed < due) return false;
    const float elapsed = e.elapsed;
    e.elapsed = 0.0f;
    e.useDelay = false;
    ++e.timesExecuted;
    (e.target->*e.selector)(elapsed);
    return e.repeat != kCCRepeatForever && e.timesExecuted > e.repeat;
}

void CCScheduler::update(float dt) {
    // Snapshots: entries added by callbacks wait for the next tick; removed ones are flagged and skipped.
    const std::vector<EntryPtr> updates = m_updates;
    const std::vector<EntryPtr> timers = m_timers;
    for (const EntryPtr& e : updates) {
        if (e->removed || isTargetPaused(e->target)) continue;
        CCObject* target = e->target;
        target->retain();
        target->update(dt);
        target->release();
    }

    for (const EntryPtr& e : timers) {
        if (e->removed || isTargetPaused(e->target)) continue;
        CCObject* target = e->target;
        target->retain();
        const bool finished = runTimer(*e, dt);
        if (finished) removeEntry(e.get());
        target->release();
    }
}

}  // namespace cocos2d
