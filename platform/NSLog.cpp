#include "NSLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "PlatformCallLog.h"

void NSLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (n > 0) {
        text.resize(n + 1);
        vsnprintf(&text[0], n + 1, format, args);
        text.resize(n);
    }
    va_end(args);

    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::string line;
    line.reserve(text.size() + 1);
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    PlatformCallLog::record("NSLog " + line);
    line += '\n';
    // One stdio call per line keeps lines from different threads whole.
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

std::string maskedCredential(const std::string& secret) {
    const std::string length = "(" + std::to_string(secret.size()) + ")";
    return secret.size() < 8 ? "…" + length : secret.substr(0, 3) + "…" + length;
}
