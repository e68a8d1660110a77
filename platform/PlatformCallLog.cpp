#include "PlatformCallLog.h"

#include <mutex>

namespace {

std::mutex s_mutex;
bool s_recording = false;
std::vector<std::string> s_calls;

}  // namespace

void PlatformCallLog::setRecording(bool on) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_recording = on;
}

void PlatformCallLog::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_recording)
        s_calls.push_back(call);
}

std::vector<std::string> PlatformCallLog::calls() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_calls;
}

void PlatformCallLog::clear() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_calls.clear();
}
