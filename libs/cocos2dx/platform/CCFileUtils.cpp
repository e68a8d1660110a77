#include "platform/CCFileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/CCCommon.h"
#include "support/file_calls/UnpackJournalName.h"

namespace cocos2d {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads up to `capacity` bytes; returns the count read, or -1 on a read error.
long readFully(int fd, unsigned char* buffer, size_t capacity) {
    size_t done = 0;
    while (done < capacity) {
        const ssize_t n = read(fd, buffer + done, capacity - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;  // the file shrank since fstat
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

}  // namespace

unsigned char* CCFileUtils::getFileData(const char* filename, const char* mode, unsigned long* size) {
    (void)mode;
    unsigned long ignored = 0;
    unsigned long& outSize = size ? *size : ignored;
    outSize = 0;
    if (!filename || !*filename) {
        return nullptr;
    }

    // A relative result means no folder holds the name; opening it would read from the working directory.
    const std::string path = fullPathForFilename(filename);
    if (path[0] != '/') {
        return nullptr;
    }
    // Non-blocking, so that a FIFO cannot stall the caller before it is refused as not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const size_t capacity = static_cast<size_t>(st.st_size);
        buffer = new (std::nothrow) unsigned char[capacity + 1];
        const long got = buffer ? readFully(fd, buffer, capacity) : -1;
        if (got < 0) {
            CCLog("CCFileUtils: cannot read %s", path.c_str());
            delete[] buffer;
            buffer = nullptr;
        } else {
            buffer[got] = '\0';
            outSize = static_cast<unsigned long>(got);
        }
    }
    close(fd);
    return buffer;
}

std::string CCFileUtils::fullPathForFilename(const char* filename) {
    return fullPathInFolders(filename, m_searchPathArray);
}

std::string CCFileUtils::fullPathInFolders(const char* filename,
                                           const std::vector<std::string>& folders) const {
    if (!filename || !*filename) {
        return std::string();
    }
    if (filename[0] == '/' || isInUnpackJournal(filename)) {
        return filename;
    }
    for (const std::string& folder : folders) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = m_strDefaultResRootPath + filename;
    if (isRegularFile(candidate)) {
        return candidate;
    }
    return filename;
}

void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::vector<std::string> resolved;
    resolved.reserve(searchPaths.size());
    for (const std::string& entry : searchPaths) {
        std::string folder = (!entry.empty() && entry[0] == '/') ? entry : m_strDefaultResRootPath + entry;
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        resolved.push_back(std::move(folder));
    }
    m_searchPathArray.swap(resolved);
}

}  // namespace cocos2d
