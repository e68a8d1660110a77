#include "HostFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string failed(const std::string& step, const std::string& path) {
    return step + " \"" + path + "\" failed: " + strerror(errno);
}

// The folder and its missing parents; false with `failure` set.
bool makeFolders(const std::string& path, std::string* failure) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *failure = failed("making the folder", part);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// Creates, writes and removes a file there: access() says yes for root even where nothing can be made,
// as in /proc.
bool canWriteIn(const std::string& folder, std::string* failure) {
    const std::string pattern = folder + "/.zelvo-write-test-XXXXXX";
    std::string path = pattern;
    const int fd = mkstemp(&path[0]);
    if (fd < 0) {
        *failure = failed("creating the test file", pattern);
        return false;
    }
    const bool written = write(fd, "x", 1) == 1;
    if (!written)
        *failure = failed("writing the test file", path);
    close(fd);
    if (unlink(path.c_str()) != 0) {
        *failure = failed("removing the test file", path);
        return false;
    }
    return written;
}

}  // namespace

std::string existingFolder(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return "";
    struct stat info;
    if (stat(resolved, &info) != 0)
        return "";
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return "";
    }
    return resolved;
}

std::string prepareDocumentsFolder(const std::string& path, std::string* failure) {
    if (!makeFolders(path, failure))
        return "";
    const std::string folder = existingFolder(path);
    if (folder.empty()) {
        *failure = failed("opening the folder", path);
        return "";
    }
    return canWriteIn(folder, failure) ? folder : "";
}
