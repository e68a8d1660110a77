#ifndef CC_STRING_H
#define CC_STRING_H

#include <string>

#include "cocoa/CCObject.h"

namespace cocos2d {

// An engine string: an autoreleased text that lives until the end of the frame.
class CCString : public CCObject {
public:
    explicit CCString(const char* text) : m_sString(text ? text : "") {}
    CCString(const char* data, size_t length) : m_sString(data, length) {}

    static CCString* create(const std::string& text);
    const char* getCString() const { return m_sString.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }

private:
    std::string m_sString;
};

}  // namespace cocos2d

#endif
