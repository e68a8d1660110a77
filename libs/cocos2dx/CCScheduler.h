#ifndef CC_SCHEDULER_H
#define CC_SCHEDULER_H

#include <climits>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cocoa/CCObject.h"

namespace cocos2d {

static const unsigned int kCCRepeatForever = UINT_MAX - 1;
// Runs before every other update entry: the action manager uses it.
static const int kCCPrioritySystem = INT_MIN;

// Calls timers (target, selector, interval) and per-frame update entries once per tick, on the main
// thread. The scheduler holds a reference to every scheduled target while it has entries, and keeps a
// target alive during its own callback. Scheduling, unscheduling and destroying targets from inside any
// callback is allowed; entries added during a tick first run on the next tick.
class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler() override;

    // One tick. dt is the frame's delta time in seconds.
    void update(float dt) override;

    // The first call comes after `delay` seconds, then one every `interval` seconds (0: every tick);
    // `repeat` further calls after the first (kCCRepeatForever: no end). Scheduling a (target, selector)
    // that is already scheduled only updates its interval, repeat and delay.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat,
                          float delay, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
    // target->update(dt) on every tick from the next one, lower priorities first.
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);

    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllForTarget(CCObject* target);

    // A paused target keeps its entries but none of them runs.
    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    bool isScheduled(SEL_SCHEDULE selector, CCObject* target) const;
    bool hasUpdate(const CCObject* target) const;

private:
    struct Entry;
    typedef std::shared_ptr<Entry> EntryPtr;
    typedef std::list<EntryPtr> EntryList;
    struct Entry {
        CCObject* target;
        SEL_SCHEDULE selector;  // null for an update entry
        int priority;
        float interval;
        unsigned int repeat;
        float delay;
        float elapsed;
        unsigned int timesExecuted;
        bool useDelay;
        bool removed;
        EntryList::iterator position;  // in m_timers, or in its priority's list of m_updates
    };
    struct TargetState {
        bool paused;
        EntryPtr update;
        std::vector<EntryPtr> timers;
    };

    EntryPtr findTimer(SEL_SCHEDULE selector, const CCObject* target) const;
    void addEntry(const EntryPtr& entry, bool paused);
    void removeEntry(EntryPtr entry);
    bool runTimer(Entry& entry, float dt);

    // Found by target in constant time; each list keeps the order of scheduling.
    std::map<int, EntryList> m_updates;  // by priority
    EntryList m_timers;
    std::unordered_map<const CCObject*, TargetState> m_targets;
};

}  // namespace cocos2d

#endif
