#include "AnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Appends the line with a single write, so that a writer in another process cannot come between its
// parts. A file that a full disk or a kill left without its last line end gets one first: the torn
// fragment stays a line of its own instead of swallowing this one. The file is never truncated, since
// another process may have appended after the fragment.
bool writeLine(int fd, std::string text, int& error) {
    struct stat status;
    char last = '\n';
    if (fstat(fd, &status) != 0 || (status.st_size > 0 && pread(fd, &last, 1, status.st_size - 1) != 1)) {
        error = errno;
        return false;
    }
    if (last != '\n') {
        text.insert(text.begin(), '\n');
    }
    const ssize_t n = write(fd, text.data(), text.size());
    // A regular file takes fewer bytes than offered only when the storage is full.
    error = n < 0 ? errno : ENOSPC;
    return n == static_cast<ssize_t>(text.size());
}

void append(const char* op, Fields fields) {
    nlohmann::ordered_json line;
    line["op"] = op;
    for (const auto& field : fields)
        line[field.first] = *field.second;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::string path = AnalyticsClient::logFilePath();
    std::lock_guard<std::mutex> lock(s_mutex);
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    int error = errno;
    if (fd >= 0) {
        written = writeLine(fd, std::move(text), error);
        if (close(fd) != 0 && written) {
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
