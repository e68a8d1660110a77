/*
 * Holds a string map that load fills from a length-prefixed file and flush writes back whole. The
 * constructor loads once. get and set touch only the map, so nothing reaches disk until flush,
 * which serialises the records in key order into a temporary file beside the target and renames it
 * over the target.
 */
#include "support/user_default/CCUserDefault.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/file_calls/WriteAll.h"

namespace cocos2d {

namespace {

// File layout: the header line, then per record "<key bytes> <value bytes>\n", the key, the value, "\n".
// Lengths make every byte legal in keys and values.
const char kHeader[] = "CCUserDefault 1\n";

// Records go into `out` in file order, and a later duplicate key overwrites an earlier one. At the
// first malformed record it returns false, with the earlier records kept. Example: key "ab" with
// value "xyz" is stored as "2 3\nabxyz\n".
bool parseRecords(const std::string& data, std::map<std::string, std::string>& out) {
    const size_t headerLength = sizeof(kHeader) - 1;
    if (data.compare(0, headerLength, kHeader) != 0) {
        return false;
    }
    size_t pos = headerLength;
    while (pos < data.size()) {
        const size_t lineEnd = data.find('\n', pos);
        if (lineEnd == std::string::npos) {
            return false;
        }
        unsigned long long keyLength = 0;
        unsigned long long valueLength = 0;
        char extra = 0;
        const std::string line = data.substr(pos, lineEnd - pos);
        // A third conversion means bytes follow the two numbers on the length line, which counts
        // as damage.
        if (sscanf(line.c_str(), "%llu %llu%c", &keyLength, &valueLength, &extra) != 2) {
            return false;
        }
        const size_t body = lineEnd + 1;
        const size_t available = data.size() - body;
        // Lengths are checked by subtracting from what remains, never by adding, so huge lengths
        // cannot wrap. The byte after the value must be the newline that closes the record.
        if (keyLength > available || valueLength > available - keyLength ||
            available - keyLength - valueLength < 1 || data[body + keyLength + valueLength] != '\n') {
            return false;
        }
        out[data.substr(body, keyLength)] = data.substr(body + keyLength, valueLength);
        pos = body + keyLength + valueLength + 1;
    }
    return true;
}

}  // namespace

CCUserDefault* CCUserDefault::sharedUserDefault() {
    static CCUserDefault* const instance =
        new CCUserDefault(CCFileUtils::sharedFileUtils()->getWritablePath() + "UserDefault.dat");
    return instance;
}

CCUserDefault::CCUserDefault(const std::string& filePath) : m_filePath(filePath) {
    load();
}

void CCUserDefault::load() {
    std::ifstream in(m_filePath, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!parseRecords(contents.str(), m_values)) {
        CCLog("CCUserDefault: %s is damaged; only the records before the damage are kept",
              m_filePath.c_str());
    }
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue) const {
    if (!key) {
        return defaultValue;
    }
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void CCUserDefault::setStringForKey(const char* key, const std::string& value) {
    if (key) {
        m_values[key] = value;
    }
}

bool CCUserDefault::flush() {
    std::string data = kHeader;
    for (const auto& [key, value] : m_values) {
        data += std::to_string(key.size()) + ' ' + std::to_string(value.size()) + '\n';
        data += key;
        data += value;
        data += '\n';
    }

    // mkstemp fills in the X in place and creates the file in the target's folder, so rename can
    // swap it in.
    std::string tempPath = m_filePath + ".XXXXXX";
    const int fd = mkstemp(&tempPath[0]);
    if (fd < 0) {
        CCLog("CCUserDefault: cannot write %s: %s", m_filePath.c_str(), strerror(errno));
        return false;
    }
    // fsync puts the bytes on disk before the name points at them.
    const bool written = writeAll(fd, data.data(), data.size()) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(tempPath.c_str(), m_filePath.c_str()) != 0) {
        CCLog("CCUserDefault: cannot write %s: %s", m_filePath.c_str(), strerror(errno));
        // The target keeps its old content; only the temporary file is removed.
        unlink(tempPath.c_str());
        return false;
    }
    return true;
}

}  // namespace cocos2d
