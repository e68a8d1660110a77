/*
 * Builds an autoreleased string, copying by length so embedded nulls are kept.
 */
#include "cocoa/CCString.h"

namespace cocos2d {

CCString* CCString::create(const std::string& text) {
    CCString* s = new CCString(text.data(), text.size());
    s->autorelease();
    return s;
}

}  // namespace cocos2d
