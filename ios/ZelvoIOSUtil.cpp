#include "ZelvoIOSUtil.h"

#include "AnalyticsClient.h"
#include "NSSearchPath.h"
#include "ZiOSHelper.h"

namespace cocos2d {

namespace {

std::string text(const char* utf8) {
    return utf8 != nullptr ? utf8 : "";
}

}  // namespace

std::string ZelvoIOSUtil::getDocumentPath() {
    const std::vector<std::string> folders =
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return (folders.empty() ? std::string() : folders.front()) + "/";
}

void ZelvoIOSUtil::showWebView(const char* address) {
    ZiOSHelper::shared()->showWebView(text(address));
}

void ZelvoIOSUtil::playMovie(const char* fileName) {
    ZiOSHelper::shared()->playMovie(text(fileName));
}

std::string ZelvoIOSUtil::getSession() {
    const std::string session = ZiOSHelper::shared()->getSession();
    if (session.empty())
        ZiOSHelper::shared()->showSdk();
    return session;
}

int ZelvoIOSUtil::showSdk() {
    return ZiOSHelper::shared()->showSdk();
}

void ZelvoIOSUtil::showCenter() {
    ZiOSHelper::shared()->showCenter();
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
