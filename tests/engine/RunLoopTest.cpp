#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/CCRunLoop.h"

using namespace cocos2d;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int id : timers) loop->removeTimer(id);
        loop->setClockMode(CCRunLoop::kClockReal);
    }
    int addTimer(double interval, std::function<void()> fn) {
        timers.push_back(loop->addTimer(interval, std::move(fn)));
        return timers.back();
    }
    CCRunLoop* loop = CCRunLoop::sharedRunLoop();
    std::vector<int> timers;
};

TEST_F(RunLoopTest, TasksFromManyThreadsRunOnTheLoopThreadInPostingOrderPerThread) {
    const int kThreads = 4, kTasks = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> done{0};
    const std::thread::id loopThread = std::this_thread::get_id();
    bool allOnLoopThread = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                loop->post([&, t, i] {
                    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                    seen[t].push_back(i);
                    ++done;
                });
            }
        });
    }
    EXPECT_TRUE(loop->runUntil([&] { return done == kThreads * kTasks; }, 10));
    for (auto& w : workers) w.join();
    EXPECT_TRUE(allOnLoopThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
    std::atomic<bool> stopCalled{false};
    std::thread stopper([&] {
        // Late enough that the loop is asleep waiting for work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopCalled = true;
        loop->stop();
    });
    loop->run();
    EXPECT_TRUE(stopCalled);
    stopper.join();
    // The stop ended that run only.
    bool ran = false;
    loop->post([&] { ran = true; });
    EXPECT_TRUE(loop->runUntil([&] { return ran; }, 5));
}

TEST_F(RunLoopTest, FastClockFiresTimersAtExactIntervalsWithoutSleeping) {
    loop->setClockMode(CCRunLoop::kClockFast);
    std::vector<double> times;
    const double start = loop->now();
    addTimer(1.0 / 60, [&] { times.push_back(loop->now()); });
    int slow = 0;
    addTimer(1.0, [&] { ++slow; });
    // Almost ten virtual seconds of frames take no real time to speak of.
    EXPECT_TRUE(loop->runUntil([&] { return times.size() == 590; }, 5));
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i] - start, (i + 1) / 60.0, 1e-9);
    EXPECT_EQ(slow, 9);
}

TEST_F(RunLoopTest, TaskPostedByATimerRunsBetweenTimerCallsNotInsideOne) {
    loop->setClockMode(CCRunLoop::kClockFast);
    std::vector<std::string> log;
    int id = addTimer(0.1, [&] {
        log.push_back("timer");
        loop->post([&] { log.push_back("task"); });
        log.push_back("timer end");
    });
    loop->runUntil([&] { return log.size() >= 6; }, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "timer end", "task", "timer", "timer end", "task"}));
    loop->removeTimer(id);
}

TEST_F(RunLoopTest, TimerMayRemoveItselfFromItsCallback) {
    loop->setClockMode(CCRunLoop::kClockFast);
    int calls = 0;
    int id = 0;
    id = addTimer(0.5, [&] {
        ++calls;
        loop->removeTimer(id);
    });
    int frames = 0;
    addTimer(0.1, [&] { ++frames; });
    loop->runUntil([&] { return frames == 20; }, 5);
    EXPECT_EQ(calls, 1);
}

TEST_F(RunLoopTest, RealClockPacesTimers) {
    int calls = 0;
    addTimer(0.01, [&] { ++calls; });
    const double start = loop->now();
    loop->runUntil([&] { return calls == 5; }, 5);
    EXPECT_EQ(calls, 5);
    EXPECT_GE(loop->now() - start, 0.05 - 1e-3);
}

// A run that cannot go on: the failure reaches the handler on the loop's thread and ends the loop, also
// with a stop already under way and whether it comes from a worker or from a task running out of memory.
class RunLoopFailureTest : public RunLoopTest {
protected:
    void SetUp() override {
        loop->setFailureHandler([this](const char* why) {
            failures.push_back(why);
            onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
        });
    }
    void TearDown() override {
        loop->setFailureHandler(nullptr);
        RunLoopTest::TearDown();
    }
    // Runs the loop to its end (or for 5 seconds).
    void run() { loop->runUntil([] { return false; }, 5); }

    std::vector<std::string> failures;
    const std::thread::id loopThread = std::this_thread::get_id();
    bool onLoopThread = true;
};

TEST_F(RunLoopFailureTest, OutOfMemoryInATaskOrATimerEndsTheLoopThroughTheHandler) {
    bool laterTaskRan = false;
    loop->post([] { throw std::bad_alloc(); });
    loop->post([&] { laterTaskRan = true; });
    run();
    EXPECT_EQ(failures, std::vector<std::string>{"out of memory: the main thread"});
    EXPECT_FALSE(laterTaskRan);

    failures.clear();
    loop->setClockMode(CCRunLoop::kClockFast);
    addTimer(0.1, [] { throw std::bad_alloc(); });
    run();
    EXPECT_EQ(failures, std::vector<std::string>{"out of memory: the main thread"});
}

TEST_F(RunLoopFailureTest, AStopUnderWayDoesNotHideAFailure) {
    loop->post([this] { loop->stop(); });
    loop->post([] { throw std::bad_alloc(); });
    run();
    EXPECT_EQ(failures, std::vector<std::string>{"out of memory: the main thread"});

    failures.clear();
    loop->post([this] {
        loop->stop();
        loop->fail("the reader cannot start", "no threads");
        loop->fail("a second failure", nullptr);
    });
    run();
    EXPECT_EQ(failures, std::vector<std::string>{"the reader cannot start: no threads"});
}

TEST_F(RunLoopFailureTest, AWorkerOutOfMemoryWakesTheLoopAndNamesTheThread) {
    std::thread worker([] { runWorker("the test's worker", [] { throw std::bad_alloc(); }); });
    run();
    worker.join();
    EXPECT_EQ(failures, std::vector<std::string>{"out of memory: the test's worker"});
    EXPECT_TRUE(onLoopThread);
}

TEST_F(RunLoopTest, WithoutAFailureHandlerOutOfMemoryLeavesTheLoop) {
    loop->post([] { throw std::bad_alloc(); });
    EXPECT_THROW(loop->runUntil([] { return false; }, 5), std::bad_alloc);
}

}  // namespace
