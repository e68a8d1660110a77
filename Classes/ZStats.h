#ifndef ZELVO_ZSTATS_H
#define ZELVO_ZSTATS_H

// Usage analytics, forwarded to the platform's analytics client. Static operations only; main thread.
// C strings are UTF-8.
class ZStats {
public:
    static void startSession(const char* applicationKey);
    static void logEvent(const char* event);
    static void logTimedEventBegin(const char* event);
    static void logTimedEventEnd(const char* event);
    static void logError(const char* errorId, const char* message);

private:
    ZStats() = delete;
};

#endif
