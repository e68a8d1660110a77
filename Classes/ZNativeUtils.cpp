#include "ZNativeUtils.h"

#include "platform/CCFileUtils.h"

std::string ZNativeUtils::getDocumentPath() { return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath(); }

std::string& ZNativeUtils::rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0) {
        const unsigned char c = static_cast<unsigned char>(text[end - 1]);
        if (c != ' ' && (c < '\t' || c > '\r')) break;
        --end;
    }
    text.erase(end);
    return text;
}
