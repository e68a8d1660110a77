#ifndef CC_COMMON_H
#define CC_COMMON_H

namespace cocos2d {

// Prints "Cocos2d: " and the formatted text as one line on standard output. Safe from any thread.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a message box through the hook that the platform layer sets; without one, writes
// "CCMessageBox: <title>: <message>" as one line on standard error. A null text counts as empty.
// Main thread only.
void CCMessageBox(const char* message, const char* title);
typedef void (*CCMessageBoxHook)(const char* message, const char* title);
// Null restores the standard-error line.
void CCSetMessageBoxHook(CCMessageBoxHook hook);

}  // namespace cocos2d

#endif
