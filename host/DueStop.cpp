#include "DueStop.h"

#include <algorithm>
#include <system_error>

#include "ScriptStopInterrupt.h"
#include "StopAtOnce.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCRunLoop;

namespace {

// A main thread that is not held comes back for a stop within a frame.
const std::chrono::milliseconds kHeldAfter(500);
// How often a script is asked again: it may have started after the last request.
const std::chrono::milliseconds kAskEvery(100);
// A main thread that neither a script nor a query holds does not come back by itself.
const std::chrono::seconds kGiveUpAfter(5);

}  // namespace

DueStop::~DueStop() {
    begun();
    if (m_thread.joinable())
        m_thread.join();
}

void DueStop::start(Clock::time_point deadline) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dueAt = std::min(m_dueAt, deadline);
    }
    // The run goes on as it would without this, only unguarded against a held main thread.
    try {
        m_thread = std::thread([this] { watch(); });
    } catch (const std::system_error&) {
    }
}

void DueStop::due() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dueAt = std::min(m_dueAt, Clock::now());
    m_changed.notify_all();
}

void DueStop::begun() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_begun = true;
    CCRunLoop::sharedRunLoop()->setStopDue(false);
    m_changed.notify_all();
}

void DueStop::watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The due time may come closer while this waits.
    for (;;) {
        if (m_begun)
            return;
        if (m_dueAt == Clock::time_point::max()) {
            m_changed.wait(lock);
            continue;
        }
        if (Clock::now() >= m_dueAt + kHeldAfter)
            break;
        m_changed.wait_until(lock, m_dueAt + kHeldAfter);
    }
    CCRunLoop::sharedRunLoop()->setStopDue(true);
    const Clock::time_point giveUp = m_dueAt + kGiveUpAfter;
    while (Clock::now() < giveUp) {
        jsb_request_stop_check();
        if (m_changed.wait_for(lock, kAskEvery, [this] { return m_begun; }))
            return;
    }
    stopAtOnce("the main thread is held");
}
