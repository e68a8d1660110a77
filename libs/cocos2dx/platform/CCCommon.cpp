#include "platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace cocos2d {

namespace {
CCMessageBoxHook s_messageBoxHook = nullptr;
}  // namespace

void CCLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);

    std::string line = "Cocos2d: ";
    if (n > 0) {
        const size_t prefix = line.size();
        line.resize(prefix + n + 1);
        vsnprintf(&line[prefix], n + 1, format, args);
        line.resize(prefix + n);
    }
    va_end(args);
    line += '\n';
    // One stdio call per line keeps lines from different threads whole.
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
}

void CCSetMessageBoxHook(CCMessageBoxHook hook) {
    s_messageBoxHook = hook;
}

void CCMessageBox(const char* message, const char* title) {
    message = message != nullptr ? message : "";
    title = title != nullptr ? title : "";
    if (s_messageBoxHook != nullptr) {
        s_messageBoxHook(message, title);
        return;
    }
    const std::string line = std::string("CCMessageBox: ") + title + ": " + message + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

}  // namespace cocos2d
