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

    // Through ZiOSHelper: the web view overlay, the movie, the login panel (showSdk returns 1).
    static void showWebView(const char* address);
    static void playMovie(const char* fileName);
    static int showSdk();
    static void showCenter();
    // The session text; when it is empty the login panel is requested as well.
    static std::string getSession();

    // Nothing to do on this platform.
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
