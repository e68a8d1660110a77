#include "platform/CCRunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

namespace cocos2d {

namespace {

double realNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CCRunLoop* CCRunLoop::sharedRunLoop() {
    // Never destroyed: worker threads may still post while static destructors run.
    static CCRunLoop* loop = new CCRunLoop();
    return loop;
}

CCRunLoop::CCRunLoop() {}

void CCRunLoop::setClockMode(ClockMode mode) {
    if (mode == m_mode) return;
    const double current = now();
    m_mode = mode;
    if (mode == kClockFast) m_virtualNow = current;
    // Timers keep their distance from now across the switch.
    const double shift = now() - current;
    for (auto& it : m_timers) it.second.due += shift;
}

double CCRunLoop::now() const { return m_mode == kClockFast ? m_virtualNow : realNow(); }

void CCRunLoop::advanceClock(double seconds) {
    if (m_mode == kClockFast && seconds > 0) m_virtualNow += seconds;
}

void CCRunLoop::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CCRunLoop::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_one();
}

void CCRunLoop::fail(const char* reason, const char* detail) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failed)
            return;
        m_failed = true;
        snprintf(m_failure, sizeof m_failure, detail ? "%s: %s" : "%s", reason, detail);
    }
    m_wake.notify_one();
}

void CCRunLoop::setFailureHandler(std::function<void(const char* why)> handler) {
    m_failureHandler = std::move(handler);
}

bool CCRunLoop::takeFailure() {
    char why[sizeof m_failure];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failed)
            return false;
        m_failed = false;
        // The loop ends now: a stop asked for as well is answered by it.
        m_stopRequested = false;
        memcpy(why, m_failure, sizeof why);
    }
    if (m_failureHandler)
        m_failureHandler(why);
    return true;
}

int CCRunLoop::addTimer(double interval, std::function<void()> callback) {
    const int id = m_nextTimerId++;
    m_timers[id] = Timer{interval, now() + interval, std::move(callback)};
    return id;
}

void CCRunLoop::setTimerInterval(int id, double interval) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    it->second.due += interval - it->second.interval;
    it->second.interval = interval;
}

void CCRunLoop::removeTimer(int id) { m_timers.erase(id); }

bool CCRunLoop::runPendingTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // Tasks posted by these tasks wait for the next round.
    for (auto& task : tasks) task();
    return !tasks.empty();
}

bool CCRunLoop::fireDueTimer() {
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (next == m_timers.end() || it->second.due < next->second.due) next = it;
    }
    if (next == m_timers.end()) return false;
    if (next->second.due > now()) {
        if (m_mode != kClockFast) return false;
        m_virtualNow = next->second.due;
    }
    // A late timer does not catch up with the calls it missed.
    const double following = next->second.due + next->second.interval;
    next->second.due = following > now() ? following : now() + next->second.interval;
    // Copied: the callback may remove its own timer.
    std::function<void()> callback = next->second.callback;
    callback();
    return true;
}

void CCRunLoop::waitForWork(double realDeadline) {
    double until = realDeadline;
    if (m_mode == kClockReal) {
        for (const auto& it : m_timers) until = std::min(until, it.second.due);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto pending = [this] { return !m_tasks.empty() || m_stopRequested || m_failed; };
    if (until == std::numeric_limits<double>::infinity()) {
        m_wake.wait(lock, pending);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(until - realNow());
        m_wake.wait_until(lock, deadline, pending);
    }
}

void CCRunLoop::run() {
    runUntil([] { return false; }, std::numeric_limits<double>::infinity());
}

bool CCRunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double realDeadline = realNow() + timeoutSeconds;
    while (!done()) {
        if (takeFailure())
            break;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopRequested) {
                m_stopRequested = false;
                break;
            }
        }
        if (realNow() >= realDeadline) break;
        bool ranTasks = false;
        bool firedTimer = false;
        try {
            ranTasks = runPendingTasks();
            if (done())
                break;
            firedTimer = fireDueTimer();
        } catch (const std::bad_alloc&) {
            if (!m_failureHandler)
                throw;
            fail("out of memory", "the main thread");
            continue;
        }
        if (!ranTasks && !firedTimer) waitForWork(realDeadline);
    }
    return done();
}

}  // namespace cocos2d
