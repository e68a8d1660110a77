#ifndef ZELVO_PLATFORM_ANALYTICSCLIENT_H
#define ZELVO_PLATFORM_ANALYTICSCLIENT_H

#include <string>

// The usage-analytics client. Every call appends one JSON line to "analytics.jsonl" in the Documents
// folder: "op" (the operation's name below), its arguments ("key"; "event"; "errorId" and "message"),
// and "time" in milliseconds since the Unix epoch. Bytes that are not UTF-8 are written as U+FFFD. A line
// that a full disk or a kill cut short stays a line of its own: the next one starts after a line end. A
// failed write is logged once with the platform log, until a write to that file succeeds again, and is
// otherwise ignored. Safe from any thread.
class AnalyticsClient {
public:
    static void startSession(const std::string& key);
    static void logEvent(const std::string& event);
    static void beginTimedEvent(const std::string& event);
    static void endTimedEvent(const std::string& event);
    static void logError(const std::string& errorId, const std::string& message);

    // The Documents folder's "analytics.jsonl".
    static std::string logFilePath();

private:
    AnalyticsClient() = delete;
};

#endif
