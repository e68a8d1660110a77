#ifndef CC_RUN_LOOP_H
#define CC_RUN_LOOP_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>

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

    // Any thread: a stop is due while the main thread is held. Long work on the main thread (a script, a
    // query) reads it to give up, so that the loop gets to the stop.
    void setStopDue(bool due) { m_stopDue = due; }
    bool isStopDue() const { return m_stopDue; }

    // Any thread, without allocating: the run cannot go on ("reason: detail", or the reason alone). Until
    // the loop has taken it, later failures are dropped; the loop takes it before anything else, even with
    // a stop under way, and ends.
    void fail(const char* reason, const char* detail = nullptr);
    // Main thread: called with the failure's text as the loop takes it; it need not return. With a
    // handler, std::bad_alloc leaving a task or a timer is such a failure rather than the loop's end.
    void setFailureHandler(std::function<void(const char* why)> handler);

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
    // True when a failure was taken (and handed to the handler).
    bool takeFailure();

    ClockMode m_mode = kClockReal;
    double m_virtualNow = 0;
    std::map<int, Timer> m_timers;
    int m_nextTimerId = 1;

    std::function<void(const char*)> m_failureHandler;

    std::mutex m_mutex;  // guards m_tasks, m_stopRequested and the failure
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopRequested = false;
    bool m_failed = false;
    char m_failure[256] = "";
    std::atomic<bool> m_stopDue{false};
};

// The body of a worker thread: std::bad_alloc leaving it fails the run, naming `thread`, instead of
// ending the process with an abort.
template <typename Body>
void runWorker(const char* thread, Body&& body) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        CCRunLoop::sharedRunLoop()->fail("out of memory", thread);
    }
}

}  // namespace cocos2d

#endif
