#include "NSSearchPath.h"

#include <cstdlib>

#include "platform/CCFileUtils.h"

namespace {

std::string home() {
    const char* value = getenv("HOME");
    return value != nullptr && value[0] != '\0' ? value : std::string();
}

// Until it is set: the engine's Documents folder, without its trailing slash.
std::string& documentDirectory() {
    static std::string path = [] {
        std::string writable = cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath();
        writable.pop_back();
        return writable;
    }();
    return path;
}

}  // namespace

void NSSetDocumentDirectory(const std::string& path) {
    documentDirectory() = path;
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains,
                                                             bool expandTilde) {
    if (directory != NSDocumentDirectory || (domains & NSUserDomainMask) == 0)
        return {};
    std::string path = documentDirectory();
    if (expandTilde && !path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        path = home() + path.substr(1);
    }
    return {path};
}
