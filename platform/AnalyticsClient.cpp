#include "AnalyticsClient.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "NSLog.h"
#include "NSSearchPath.h"

namespace {

using Fields = std::initializer_list<std::pair<const char*, const std::string*>>;

std::mutex s_mutex;
std::string s_failedPath;  // the file whose failure was logged last, empty after a success

void append(const char* op, Fields fields) {
    nlohmann::ordered_json line;
    line["op"] = op;
    for (const auto& field : fields)
        line[field.first] = *field.second;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::string path = AnalyticsClient::logFilePath();
    std::lock_guard<std::mutex> lock(s_mutex);
    FILE* file = fopen(path.c_str(), "a");
    bool written = file != nullptr;
    int error = errno;
    if (file != nullptr) {
        written = fwrite(text.data(), 1, text.size(), file) == text.size();
        error = errno;
        if (fclose(file) != 0 && written) {
            written = false;
            error = errno;
        }
    }
    if (written) {
        s_failedPath.clear();
    } else if (path != s_failedPath) {
        s_failedPath = path;
        NSLog("analytics: cannot write %s: %s", path.c_str(), strerror(error));
    }
}

}  // namespace

std::string AnalyticsClient::logFilePath() {
    const auto folders = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return (folders.empty() ? std::string() : folders.front()) + "/analytics.jsonl";
}

void AnalyticsClient::startSession(const std::string& key) {
    append("startSession", {{"key", &key}});
}

void AnalyticsClient::logEvent(const std::string& event) {
    append("logEvent", {{"event", &event}});
}

void AnalyticsClient::beginTimedEvent(const std::string& event) {
    append("beginTimedEvent", {{"event", &event}});
}

void AnalyticsClient::endTimedEvent(const std::string& event) {
    append("endTimedEvent", {{"event", &event}});
}

void AnalyticsClient::logError(const std::string& errorId, const std::string& message) {
    append("logError", {{"errorId", &errorId}, {"message", &message}});
}
