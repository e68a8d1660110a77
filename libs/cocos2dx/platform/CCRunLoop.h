#ifndef CC_RUN_LOOP_H
#define CC_RUN_LOOP_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace cocos2d {

// The main thread's run loop: tasks posted from any thread run in posting order between timer calls,
// never inside one; repeating timers run on the main thread. Its clock is real (paced by sleeping) or
// fast: a virtual clock that jumps to the next timer instead of sleeping, so that every frame's delta is
// exactly the frame interval. Everything but post and stop is for the main thread.
class CCRunLoop {
public:
    enum ClockMode { kClockReal, kClockFast };

    static CCRunLoop* sharedRunLoop();

    void setClockMode(ClockMode mode);
    ClockMode getClockMode() const { return m_mode; }
    // Seconds on a monotonic clock (the virtual clock in fast mode).
    double now() const;
    // Fast mode: moves the virtual clock on.
    void advanceClock(double seconds);

    void post(std::function<void()> task);  // any thread
    void stop();                            // any thread

    // A repeating timer; the first call comes one interval from now. Returns its id (never 0).
    int addTimer(double interval, std::function<void()> callback);
    void setTimerInterval(int id, double interval);
    void removeTimer(int id);

    // Runs until stop() is called.
    void run();
    // Runs until done() holds, or until timeoutSeconds of real time have passed; returns done().
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

private:
    CCRunLoop();

    struct Timer {
        double interval;
        double due;
        std::function<void()> callback;
    };

    bool runPendingTasks();
    bool fireDueTimer();
    void waitForWork(double realDeadline);

    ClockMode m_mode = kClockReal;
    double m_virtualNow = 0;
    std::map<int, Timer> m_timers;
    int m_nextTimerId = 1;

    std::mutex m_mutex;  // guards m_tasks and m_stopRequested
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopRequested = false;
};

}  // namespace cocos2d

#endif
