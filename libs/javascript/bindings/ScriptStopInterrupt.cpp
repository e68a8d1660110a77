#include "ScriptStopInterrupt.h"

#include <mutex>

#include <js/ErrorReport.h>
#include <js/Interrupt.h>
#include <js/Warnings.h>
#include <js/friend/ErrorMessages.h>

#include "platform/CCRunLoop.h"

namespace {

// Guards the watched context against its destruction while another thread requests an interrupt on it.
std::mutex s_mutex;
JSContext* s_watched = nullptr;
JS::WarningReporter s_reporter = nullptr;

bool stopDue() {
    return cocos2d::CCRunLoop::sharedRunLoop()->isStopDue();
}

// The engine also checks for its own reasons; only a due stop ends the script.
bool onInterrupt(JSContext*) {
    return !stopDue();
}

// The engine warns of every script that an interrupt ends; the stop says all there is to say.
void reportWarning(JSContext* cx, JSErrorReport* report) {
    if (report->errorNumber == JSMSG_TERMINATED && stopDue())
        return;
    if (s_reporter != nullptr)
        s_reporter(cx, report);
}

}  // namespace

void jsb_watch_for_stop(JSContext* cx) {
    JS_AddInterruptCallback(cx, onInterrupt);
    s_reporter = JS::SetWarningReporter(cx, reportWarning);
    std::lock_guard<std::mutex> lock(s_mutex);
    s_watched = cx;
}

void jsb_unwatch_for_stop(JSContext* cx) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_watched == cx)
        s_watched = nullptr;
}

void jsb_request_stop_check() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_watched != nullptr)
        JS_RequestInterruptCallback(s_watched);
}

bool jsb_ended_for_stop() {
    return stopDue();
}
