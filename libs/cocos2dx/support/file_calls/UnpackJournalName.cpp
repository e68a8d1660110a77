#include "support/file_calls/UnpackJournalName.h"

#include <cstring>

namespace cocos2d {

const char kUnpackJournalName[] = ".zelvo-journal";
const char kUnpackingPartName[] = ".zelvo-unpacking";

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `name` is in lower case. ASCII only, whatever the locale. Trailing dots and spaces go too, as exFAT and
// vfat drop them from a name.
bool isPartInAnyCase(const std::string& path, size_t start, size_t end, const char* name) {
    while (end > start && (path[end - 1] == '.' || path[end - 1] == ' '))
        --end;
    if (end - start != strlen(name))
        return false;
    for (size_t i = start; i < end; ++i) {
        if (asciiLower(path[i]) != name[i - start])
            return false;
    }
    return true;
}

bool hasPartInAnyCase(const std::string& path, const char* name) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (isPartInAnyCase(path, start, end, name))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool isInUnpackJournal(const std::string& path) {
    return hasPartInAnyCase(path, kUnpackJournalName);
}

bool isUnpackersOwnName(const std::string& path) {
    return isInUnpackJournal(path) || hasPartInAnyCase(path, kUnpackingPartName);
}

}  // namespace cocos2d
