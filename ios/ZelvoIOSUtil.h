#ifndef ZELVO_IOS_ZELVOIOSUTIL_H
#define ZELVO_IOS_ZELVOIOSUTIL_H

#include <string>

namespace cocos2d {

// The platform side of ZNativeUtils and ZStats: one function per platform operation, same names and
// arguments. C strings go to the platform as UTF-8, a null one as ""; texts come back as UTF-8.
// Main thread.
class ZelvoIOSUtil {
public:
    // The Documents folder followed by "/".
    static std::string getDocumentPath();

    // Not provided on this platform yet: each writes one "not yet provided" line to the platform log.
    // getSession gives "" and showSdk 1, as they do while no one is logged in.
    static void showWebView(const char* address);
    static void playMovie(const char* fileName);
    static std::string getSession();
    static int showSdk();

    // Nothing to do on this platform.
    static void showCenter() {}
    static void openForumUrl() {}
    static void sendToWeixin(const char*, const char*, int) {}

    static void startSession(const char* key);
    static void logEvent(const char* event);
    static void logTimedEventBegin(const char* event);
    static void logTimedEventEnd(const char* event);
    static void logError(const char* errorId, const char* message);

private:
    ZelvoIOSUtil() = delete;
};

}  // namespace cocos2d

#endif
