#ifndef CC_LOWER_CASE_H
#define CC_LOWER_CASE_H

#include <algorithm>
#include <cctype>
#include <string>

namespace cocos2d {

// Texture readers are chosen by the file name without regard to its case.
inline std::string ccLowerCase(const char* text) {
    std::string lower(text ? text : "");
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace cocos2d

#endif
