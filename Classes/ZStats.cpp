#include "ZStats.h"

#include "ZelvoIOSUtil.h"

using cocos2d::ZelvoIOSUtil;

void ZStats::startSession(const char* applicationKey) {
    ZelvoIOSUtil::startSession(applicationKey);
}

void ZStats::logEvent(const char* event) {
    ZelvoIOSUtil::logEvent(event);
}

void ZStats::logTimedEventBegin(const char* event) {
    ZelvoIOSUtil::logTimedEventBegin(event);
}

void ZStats::logTimedEventEnd(const char* event) {
    ZelvoIOSUtil::logTimedEventEnd(event);
}

void ZStats::logError(const char* errorId, const char* message) {
    ZelvoIOSUtil::logError(errorId, message);
}
