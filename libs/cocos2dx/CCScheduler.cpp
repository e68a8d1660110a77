#include "CCScheduler.h"

#include <algorithm>

namespace cocos2d {

CCScheduler::CCScheduler() {}

CCScheduler::~CCScheduler() {
    for (auto& it : m_targets) {
        const_cast<CCObject*>(it.first)->release();
    }
}

CCScheduler::EntryPtr CCScheduler::findTimer(SEL_SCHEDULE selector, const CCObject* target) const {
    auto it = m_targets.find(target);
    if (it == m_targets.end())
        return nullptr;
    for (const EntryPtr& e : it->second.timers) {
        if (e->selector == selector)
            return e;
    }
    return nullptr;
}

void CCScheduler::addEntry(const EntryPtr& entry, bool paused) {
    auto it = m_targets.find(entry->target);
    if (it == m_targets.end()) {
        entry->target->retain();
        it = m_targets.emplace(entry->target, TargetState{paused, nullptr, {}}).first;
    }
    if (entry->selector == nullptr) {
        it->second.update = entry;
        EntryList& list = m_updates[entry->priority];
        entry->position = list.insert(list.end(), entry);
    } else {
        it->second.timers.push_back(entry);
        entry->position = m_timers.insert(m_timers.end(), entry);
    }
}

void CCScheduler::removeEntry(EntryPtr entry) {
    if (entry->removed) return;
    entry->removed = true;
    auto it = m_targets.find(entry->target);
    TargetState& state = it->second;
    if (entry->selector == nullptr) {
        auto bucket = m_updates.find(entry->priority);
        bucket->second.erase(entry->position);
        if (bucket->second.empty())
            m_updates.erase(bucket);
        state.update.reset();
    } else {
        m_timers.erase(entry->position);
        state.timers.erase(std::find(state.timers.begin(), state.timers.end(), entry));
    }
    if (!state.update && state.timers.empty()) {
        CCObject* target = const_cast<CCObject*>(it->first);
        m_targets.erase(it);
        // Last: the release may destroy the target, whose destructor may call back into the scheduler.
        target->release();
    }
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval,
                                   unsigned int repeat, float delay, bool paused) {
    if (selector == nullptr || target == nullptr) return;
    if (EntryPtr existing = findTimer(selector, target)) {
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        return;
    }
    EntryPtr e = std::make_shared<Entry>(
        Entry{target, selector, 0, interval, repeat, delay, 0.0f, 0, delay > 0.0f, false, {}});
    addEntry(e, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (target == nullptr || hasUpdate(target)) return;
    EntryPtr e =
        std::make_shared<Entry>(Entry{target, nullptr, priority, 0.0f, 0, 0.0f, 0.0f, 0, false, false, {}});
    addEntry(e, paused);
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (EntryPtr e = findTimer(selector, target))
        removeEntry(e);
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end() && it->second.update)
        removeEntry(it->second.update);
}

void CCScheduler::unscheduleAllForTarget(CCObject* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end())
        return;
    // Keep the target alive until every entry is gone: the last removal releases it.
    target->retain();
    std::vector<EntryPtr> mine = it->second.timers;
    if (it->second.update)
        mine.push_back(it->second.update);
    for (const EntryPtr& e : mine)
        removeEntry(e);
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
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.update != nullptr;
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
    std::vector<EntryPtr> updates;
    for (const auto& bucket : m_updates)
        updates.insert(updates.end(), bucket.second.begin(), bucket.second.end());
    const std::vector<EntryPtr> timers(m_timers.begin(), m_timers.end());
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
        if (finished)
            removeEntry(e);
        target->release();
    }
}

}  // namespace cocos2d
