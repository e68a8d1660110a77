#include "FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/CCFileUtils.h"
#include "support/file_calls/WriteAll.h"

namespace {

const char kTemporarySuffix[] = "XXXXXX";
const size_t kTemporarySuffixLength = sizeof(kTemporarySuffix) - 1;

// Creates the temporary copy of target and locks it; -1 with errno set when that fails. Another
// process's sweep may take the file between its creation and the lock, so the name must still be this
// file once locked; otherwise a new one is made.
int createLockedTemporary(const std::string& target, std::string& temporary) {
    for (;;) {
        temporary = target + "." + kTemporarySuffix;
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        struct stat opened;
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &opened) != 0) {
            const int error = errno;
            close(fd);
            unlink(temporary.c_str());
            errno = error;
            return -1;
        }
        struct stat named;
        if (stat(temporary.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            return fd;
        }
        close(fd);
    }
}

// 0, or errno of the first removal that failed for another reason than absence.
int removeJournals(const std::string& target) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (unlink((target + suffix).c_str()) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return 0;
}

bool isTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTemporarySuffixLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileBytes readWholeFile(const std::string& path) {
    FileBytes bytes;
    bytes.data.reset(cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &bytes.size));
    return bytes;
}

// The database is opened right after the copy, and a crash in the middle must not leave a torn file that
// later runs would keep as their working copy: the bytes reach the disk under a temporary name first.
CopyResult writeFileReplacing(const std::string& target, const unsigned char* data, size_t size) {
    CopyResult result;
    std::string temporary;
    const int fd = createLockedTemporary(target, temporary);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    if (!cocos2d::writeAll(fd, data, size) || fsync(fd) != 0) {
        result.error = errno;
    } else {
        // A kill from here on leaves the copy's source where it was, so the next run copies it again.
        result.targetUsable = false;
        result.error = removeJournals(target);
        if (result.error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
            result.error = errno;
        }
    }
    if (result.error != 0) {
        unlink(temporary.c_str());
    }
    // The lock is held until the name is gone, so that no sweep takes the copy.
    close(fd);
    return result;
}

CopyResult copyWholeFile(const std::string& source, const std::string& target) {
    const FileBytes bytes = readWholeFile(source);
    return writeFileReplacing(target, bytes.data.get(), bytes.size);
}

void removeLeftoverCopies(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix)) {
            continue;
        }
        const std::string path = folder + entry->d_name;
        // Without O_NONBLOCK a FIFO of such a name would hold the open for good; only a file is a copy.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat status;
        // A copy under way holds its lock until its name is gone.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}
