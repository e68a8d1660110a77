#include "platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace cocos2d {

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

}  // namespace cocos2d
