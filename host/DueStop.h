#ifndef ZELVO_DUESTOP_H
#define ZELVO_DUESTOP_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Sees to it that a due stop comes while a script, a query or a native call holds the main thread. Once a
// stop has been due for half a second without having begun, the run loop's stop-due flag is set and the
// script engine is asked again and again to look at it, so that a script or a query gives the thread back;
// a main thread still held a few seconds after the stop was due ends the process through stopAtOnce. A stop
// that begins in time sees nothing of it.
class DueStop {
public:
    typedef std::chrono::steady_clock Clock;

    DueStop() = default;
    ~DueStop();
    DueStop(const DueStop&) = delete;
    DueStop& operator=(const DueStop&) = delete;

    // Main thread: watches from now on; a stop is due by itself at `deadline` (Clock::time_point::max():
    // never). Without a thread of its own (it cannot start) nothing is watched.
    void start(Clock::time_point deadline);
    // Any thread: a stop is due now.
    void due();
    // Main thread: the stop is under way; the flag goes.
    void begun();

private:
    void watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_dueAt = Clock::time_point::max();
    bool m_begun = false;
    std::thread m_thread;
};

#endif
