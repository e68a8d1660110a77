#include "ZelvoIOSUtil.h"

#include "AnalyticsClient.h"
#include "NSLog.h"
#include "NSSearchPath.h"

namespace cocos2d {

namespace {

std::string text(const char* utf8) {
    return utf8 != nullptr ? utf8 : "";
}

void notYetProvided(const char* operation) {
    NSLog("ZelvoIOSUtil::%s: not yet provided", operation);
}

}  // namespace

std::string ZelvoIOSUtil::getDocumentPath() {
    const std::vector<std::string> folders =
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return (folders.empty() ? std::string() : folders.front()) + "/";
}

void ZelvoIOSUtil::showWebView(const char*) {
    notYetProvided("showWebView");
}

void ZelvoIOSUtil::playMovie(const char*) {
    notYetProvided("playMovie");
}

std::string ZelvoIOSUtil::getSession() {
    notYetProvided("getSession");
    return "";
}

int ZelvoIOSUtil::showSdk() {
    notYetProvided("showSdk");
    return 1;
}

void ZelvoIOSUtil::startSession(const char* key) {
    AnalyticsClient::startSession(text(key));
}

void ZelvoIOSUtil::logEvent(const char* event) {
    AnalyticsClient::logEvent(text(event));
}

void ZelvoIOSUtil::logTimedEventBegin(const char* event) {
    AnalyticsClient::beginTimedEvent(text(event));
}

void ZelvoIOSUtil::logTimedEventEnd(const char* event) {
    AnalyticsClient::endTimedEvent(text(event));
}

void ZelvoIOSUtil::logError(const char* errorId, const char* message) {
    AnalyticsClient::logError(text(errorId), text(message));
}

}  // namespace cocos2d
