#ifndef CC_COMMON_H
#define CC_COMMON_H

namespace cocos2d {

// Prints "Cocos2d: " and the formatted text as one line on standard output. Safe from any thread.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cocos2d

#endif
