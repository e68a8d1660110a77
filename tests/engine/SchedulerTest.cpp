#include <gtest/gtest.h>

#include <vector>

#include "CCScheduler.h"

using namespace cocos2d;

namespace {

// Records its calls; optionally acts on the scheduler from inside a callback.
class Probe : public CCObject {
public:
    explicit Probe(CCScheduler* s, bool* destroyed = nullptr) : scheduler(s), destroyedFlag(destroyed) {}
    ~Probe() override {
        if (destroyedFlag) *destroyedFlag = true;
    }

    void tick(float dt) {
        ticks.push_back(dt);
        if (onTick) onTick(this);
    }
    void other(float) { ++otherTicks; }
    void update(float dt) override {
        updates.push_back(dt);
        if (onUpdate) onUpdate(this);
    }

    CCScheduler* scheduler;
    bool* destroyedFlag;
    std::vector<float> ticks;
    std::vector<float> updates;
    int otherTicks = 0;
    std::function<void(Probe*)> onTick;
    std::function<void(Probe*)> onUpdate;
};

class SchedulerTest : public ::testing::Test {
protected:
    void TearDown() override { scheduler->release(); }
    void run(int ticks, float dt = 1.0f / 60) {
        for (int i = 0; i < ticks; ++i) scheduler->update(dt);
    }
    CCScheduler* scheduler = new CCScheduler();
};

TEST_F(SchedulerTest, ZeroIntervalTimerRunsEveryTickAndReschedulingAddsNoSecondTimer) {
    Probe* p = new Probe(scheduler);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0, false);
    run(3);
    EXPECT_EQ(p->ticks.size(), 3u);

    // Re-scheduling updates the interval of the one timer.
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0.5f, false);
    run(60);
    EXPECT_EQ(p->ticks.size(), 3u + 2u);
    p->release();
}

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        int ticks;  // of 0.1 s each
        size_t calls;
    } cases[] = {
        {0.0f, 0, 0.0f, 10, 1},                // one call, then dropped
        {0.0f, 2, 0.0f, 10, 3},                // repeat counts the calls after the first
        {0.25f, kCCRepeatForever, 0.0f, 10, 3}, // 0.3, 0.6, 0.9
        {0.2f, 1, 0.5f, 10, 2},                 // 0.5, then 0.7
        {1.0f, kCCRepeatForever, 0.0f, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay);
        CCScheduler* s = new CCScheduler();
        Probe* p = new Probe(s);
        s->scheduleSelector(schedule_selector(Probe::tick), p, c.interval, c.repeat, c.delay, false);
        for (int i = 0; i < c.ticks; ++i) s->update(0.1f);
        EXPECT_EQ(p->ticks.size(), c.calls);
        EXPECT_EQ(s->isScheduled(schedule_selector(Probe::tick), p), c.repeat == kCCRepeatForever);
        p->release();
        s->release();
    }
}

TEST_F(SchedulerTest, EntriesAddedDuringATickFirstRunOnTheNextTick) {
    Probe* a = new Probe(scheduler);
    Probe* b = new Probe(scheduler);
    a->onTick = [b](Probe* self) {
        self->scheduler->scheduleUpdateForTarget(b, 0, false);
        self->scheduler->scheduleSelector(schedule_selector(Probe::tick), b, 0, false);
    };
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0, 0, 0, false);
    run(1);
    EXPECT_TRUE(b->updates.empty());
    EXPECT_TRUE(b->ticks.empty());
    run(1);
    EXPECT_EQ(b->updates.size(), 1u);
    EXPECT_EQ(b->ticks.size(), 1u);
    a->release();
    scheduler->unscheduleAllForTarget(b);
    b->release();
}

TEST_F(SchedulerTest, UpdatesRunInPriorityOrderThenInSchedulingOrder) {
    std::vector<int> order;
    Probe* p[3] = {new Probe(scheduler), new Probe(scheduler), new Probe(scheduler)};
    for (int i = 0; i < 3; ++i) p[i]->onUpdate = [&order, i](Probe*) { order.push_back(i); };
    scheduler->scheduleUpdateForTarget(p[0], 5, false);
    scheduler->scheduleUpdateForTarget(p[1], kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(p[2], 5, false);
    run(1);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
    for (Probe* x : p) {
        scheduler->unscheduleAllForTarget(x);
        x->release();
    }
}

TEST_F(SchedulerTest, EntriesScheduledAgainGoBehindTheOthers) {
    std::vector<int> order;
    Probe* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = new Probe(scheduler);
        p[i]->onTick = [&order, i](Probe*) { order.push_back(i); };
        p[i]->onUpdate = [&order, i](Probe*) { order.push_back(10 + i); };
        scheduler->scheduleSelector(schedule_selector(Probe::tick), p[i], 0, false);
        scheduler->scheduleUpdateForTarget(p[i], 0, false);
    }
    scheduler->unscheduleSelector(schedule_selector(Probe::tick), p[1]);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p[1], 0, false);
    scheduler->unscheduleUpdateForTarget(p[2]);
    scheduler->scheduleUpdateForTarget(p[2], 0, false);
    scheduler->unscheduleAllForTarget(p[0]);
    scheduler->scheduleUpdateForTarget(p[0], 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p[0], 0, false);
    run(1);
    EXPECT_EQ(order, (std::vector<int>{11, 13, 12, 10, 2, 3, 1, 0}));
    for (Probe* x : p) {
        scheduler->unscheduleAllForTarget(x);
        x->release();
    }
}

TEST_F(SchedulerTest, HoldsTargetsAndReleasesThemWhenTheLastEntryGoes) {
    bool destroyed = false;
    Probe* p = new Probe(scheduler, &destroyed);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0, false);
    scheduler->scheduleUpdateForTarget(p, 0, false);
    EXPECT_EQ(p->retainCount(), 2u);
    p->release();
    EXPECT_FALSE(destroyed);
    scheduler->unscheduleSelector(schedule_selector(Probe::tick), p);
    EXPECT_FALSE(destroyed);
    scheduler->unscheduleUpdateForTarget(p);
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, TargetThatUnschedulesAndDestroysItselfInsideItsCallback) {
    bool destroyed = false;
    Probe* p = new Probe(scheduler, &destroyed);
    Probe* witness = new Probe(scheduler);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::other), p, 0, false);
    scheduler->scheduleUpdateForTarget(witness, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), witness, 0, false);
    p->onTick = [&destroyed](Probe* self) {
        self->scheduler->unscheduleAllForTarget(self);
        self->release();  // the creator's reference: only the callback's keep-alive remains
        EXPECT_FALSE(destroyed);
    };
    run(2);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(witness->ticks.size(), 2u);
    EXPECT_EQ(witness->updates.size(), 2u);
    scheduler->unscheduleAllForTarget(witness);
    witness->release();
}

TEST_F(SchedulerTest, UnscheduleAllThenRescheduleInsideUpdate) {
    // The HTTP request's poll: its update takes itself off and schedules a timer in the same call.
    Probe* p = new Probe(scheduler);
    p->onUpdate = [](Probe* self) {
        self->scheduler->unscheduleAllForTarget(self);
        self->scheduler->scheduleSelector(schedule_selector(Probe::tick), self, 0, false);
    };
    scheduler->scheduleUpdateForTarget(p, 0, false);
    run(3);
    EXPECT_EQ(p->updates.size(), 1u);
    EXPECT_EQ(p->ticks.size(), 2u);
    scheduler->unscheduleAllForTarget(p);
    p->release();
}

TEST_F(SchedulerTest, UnschedulingALaterEntryOfTheSameTickSkipsIt) {
    Probe* a = new Probe(scheduler);
    Probe* b = new Probe(scheduler);
    a->onTick = [b](Probe* self) { self->scheduler->unscheduleAllForTarget(b); };
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), b, 0, false);
    run(1);
    EXPECT_TRUE(b->ticks.empty());
    scheduler->unscheduleAllForTarget(a);
    a->release();
    b->release();
}

TEST_F(SchedulerTest, PausedTargetKeepsItsEntriesButDoesNotRun) {
    Probe* p = new Probe(scheduler);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), p, 0, true);
    scheduler->scheduleUpdateForTarget(p, 0, true);
    run(2);
    EXPECT_TRUE(p->ticks.empty());
    EXPECT_TRUE(p->updates.empty());
    scheduler->resumeTarget(p);
    run(2);
    EXPECT_EQ(p->ticks.size(), 2u);
    EXPECT_EQ(p->updates.size(), 2u);
    scheduler->pauseTarget(p);
    run(2);
    EXPECT_EQ(p->ticks.size(), 2u);
    scheduler->unscheduleAllForTarget(p);
    p->release();
}

}  // namespace
