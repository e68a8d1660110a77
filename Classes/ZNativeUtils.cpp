#include "ZNativeUtils.h"

#include "ZScriptBridge.h"
#include "ZelvoIOSUtil.h"

using cocos2d::ZelvoIOSUtil;

std::string ZNativeUtils::getDocumentPath() {
    return ZelvoIOSUtil::getDocumentPath();
}

void ZNativeUtils::showWebView(const char* address) {
    ZelvoIOSUtil::showWebView(address);
}

void ZNativeUtils::playMovie(const char* fileName) {
    ZelvoIOSUtil::playMovie(fileName);
}

std::string ZNativeUtils::getSession() {
    return ZelvoIOSUtil::getSession();
}

int ZNativeUtils::showSdk() {
    return ZelvoIOSUtil::showSdk();
}

void ZNativeUtils::showCenter() {
    ZelvoIOSUtil::showCenter();
}

void ZNativeUtils::openForumUrl() {
    ZelvoIOSUtil::openForumUrl();
}

void ZNativeUtils::sendToWeixin(const char* a, const char* b, int n) {
    ZelvoIOSUtil::sendToWeixin(a, b, n);
}

void ZNativeUtils::logOff() {
    ZScriptBridge::evalString("$.setSessionKey('');director.replaceScene(new ZVSceneUserLogin());");
}

std::string& ZNativeUtils::rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0) {
        const unsigned char c = static_cast<unsigned char>(text[end - 1]);
        if (c != ' ' && (c < '\t' || c > '\r'))
            break;
        --end;
    }
    text.erase(end);
    return text;
}
