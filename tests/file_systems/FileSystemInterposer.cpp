// Preloaded into a test process (LD_PRELOAD), never shipped: the C library's path calls that the
// unpacking, std::filesystem and minizip make behave, below an absolute folder that a variable names, as
// another file system would:
//   ZELVO_TEST_CASE_FOLDED        a name is found in any ASCII letter case, as on exFAT or in an ext4
//                                 folder with case folding: a part that an entry of its parent folder
//                                 matches is replaced by that entry's spelling; a new name keeps its own
//   ZELVO_TEST_OPEN_DELETED_KEPT  a file deleted while this process holds it open is renamed
//                                 ".fuse_hidden<inode>" in its folder instead, as FUSE and NFS keep it
// Everything else passes on unchanged. Only fixed buffers: the process may count or fail its allocations.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool sameInAnyCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

// The spelling of `part` that the folder `parent` holds: an exact match first, else one in another case.
void spellingIn(const char* parent, char* part) {
    DIR* folder = opendir(parent);
    if (folder == nullptr)
        return;
    char other[NAME_MAX + 1] = "";
    for (const dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (strcmp(entry->d_name, part) == 0) {
            other[0] = '\0';
            break;
        }
        if (other[0] == '\0' && sameInAnyCase(entry->d_name, part))
            snprintf(other, sizeof other, "%s", entry->d_name);
    }
    closedir(folder);
    if (other[0] != '\0')
        strcpy(part, other);
}

// The length of the folder that `variable` names when the absolute `path` lies below it, else 0.
size_t folderAbove(const char* path, const char* variable) {
    const char* folder = getenv(variable);
    if (path == nullptr || folder == nullptr || *folder == '\0')
        return 0;
    const size_t length = strlen(folder);
    return strncmp(path, folder, length) == 0 && path[length] == '/' ? length : 0;
}

// `path` as the folded file system finds it, in `out` (PATH_MAX bytes); `path` itself when it is not
// below the folder or too long.
const char* fold(const char* path, char* out) {
    const size_t base = folderAbove(path, "ZELVO_TEST_CASE_FOLDED");
    if (base == 0 || strlen(path) >= PATH_MAX)
        return path;
    strcpy(out, path);
    for (size_t start = base + 1; out[start] != '\0';) {
        size_t end = start;
        while (out[end] != '\0' && out[end] != '/')
            ++end;
        const char next = out[end];
        char part[NAME_MAX + 1];
        if (end - start == 0 || end - start > NAME_MAX) {
            start = end + (next != '\0');
            continue;
        }
        memcpy(part, out + start, end - start);
        part[end - start] = '\0';
        out[start - 1] = '\0';
        spellingIn(start - 1 == 0 ? "/" : out, part);
        out[start - 1] = '/';
        memcpy(out + start, part, end - start);  // same length: ASCII case only
        start = end + (next != '\0');
    }
    return out;
}

// The path of `name` taken from the folder open as `dirfd`, when it is not absolute already.
const char* fromFolder(int dirfd, const char* name, char* out) {
    if (name == nullptr || name[0] == '/' || dirfd == AT_FDCWD)
        return name;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t length = readlink(link, out, PATH_MAX - 1);
    if (length <= 0 || static_cast<size_t>(length) + 1 + strlen(name) >= PATH_MAX)
        return name;
    snprintf(out + length, PATH_MAX - static_cast<size_t>(length), "/%s", name);
    return out;
}

// Folds a path taken from `dirfd`; the folder is then left out (AT_FDCWD), the path being absolute.
struct AtPath {
    AtPath(int dirfd, const char* name) : folder(dirfd) {
        const char* full = fromFolder(dirfd, name, joined);
        absolute = fold(full, buffer);
        path = absolute != full ? absolute : name;
        if (absolute != full)
            folder = AT_FDCWD;
    }
    int folder;
    const char* path;
    const char* absolute;  // the path whole, when it can be told
    char joined[PATH_MAX];
    char buffer[PATH_MAX];
};

bool isOpenHere(const struct stat& file) {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return false;
    bool open = false;
    for (const dirent* entry; !open && (entry = readdir(descriptors)) != nullptr;) {
        struct stat held;
        open = entry->d_name[0] != '.' && fstat(atoi(entry->d_name), &held) == 0 &&
               held.st_dev == file.st_dev && held.st_ino == file.st_ino;
    }
    closedir(descriptors);
    return open;
}

// When deleting `path` must keep it as a hidden file, renames it and gives true with the rename's result.
bool hideInstead(const char* path, int* result) {
    struct stat file;
    if (folderAbove(path, "ZELVO_TEST_OPEN_DELETED_KEPT") == 0 || lstat(path, &file) != 0 ||
        !S_ISREG(file.st_mode) || !isOpenHere(file))
        return false;
    char hidden[PATH_MAX];
    const int folderLength = static_cast<int>(strrchr(path, '/') - path);
    snprintf(hidden, sizeof hidden, "%.*s/.fuse_hidden%016llx", folderLength, path,
             static_cast<unsigned long long>(file.st_ino));
    static const auto move = real<int (*)(const char*, const char*)>("rename");
    *result = move(path, hidden);
    return true;
}

struct Path {
    explicit Path(const char* name) : path(fold(name, buffer)) {}
    const char* path;
    char buffer[PATH_MAX];
};

// The mode, which open() takes only with O_CREAT or O_TMPFILE.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int openFolded(int dirfd, const char* path, int flags, mode_t mode) {
    static const auto call = real<int (*)(int, const char*, int, ...)>("openat");
    const AtPath at(dirfd, path);
    return call(at.folder, at.path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFolded(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFolded(dirfd, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    static const auto call = real<FILE* (*)(const char*, const char*)>("fopen");
    return call(Path(path).path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    static const auto call = real<FILE* (*)(const char*, const char*)>("fopen64");
    return call(Path(path).path, mode);
}

int stat(const char* path, struct stat* out) {
    static const auto call = real<int (*)(const char*, struct stat*)>("stat");
    return call(Path(path).path, out);
}

int lstat(const char* path, struct stat* out) {
    static const auto call = real<int (*)(const char*, struct stat*)>("lstat");
    return call(Path(path).path, out);
}

int lstat64(const char* path, struct stat64* out) {
    static const auto call = real<int (*)(const char*, struct stat64*)>("lstat64");
    return call(Path(path).path, out);
}

int mkdir(const char* path, mode_t mode) {
    static const auto call = real<int (*)(const char*, mode_t)>("mkdir");
    return call(Path(path).path, mode);
}

int rmdir(const char* path) {
    static const auto call = real<int (*)(const char*)>("rmdir");
    return call(Path(path).path);
}

int unlink(const char* path) {
    static const auto call = real<int (*)(const char*)>("unlink");
    const Path folded(path);
    int hidden;
    return hideInstead(folded.path, &hidden) ? hidden : call(folded.path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const auto call = real<int (*)(int, const char*, int)>("unlinkat");
    const AtPath at(dirfd, path);
    int hidden;
    if ((flags & AT_REMOVEDIR) == 0 && hideInstead(at.absolute, &hidden))
        return hidden;
    return call(at.folder, at.path, flags);
}

int remove(const char* path) {
    static const auto call = real<int (*)(const char*)>("remove");
    const Path folded(path);
    int hidden;
    return hideInstead(folded.path, &hidden) ? hidden : call(folded.path);
}

int rename(const char* from, const char* to) {
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    return call(Path(from).path, Path(to).path);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static const auto call = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const AtPath source(fromFolder, from);
    const AtPath target(toFolder, to);
    return call(source.folder, source.path, target.folder, target.path, flags);
}

int link(const char* from, const char* to) {
    static const auto call = real<int (*)(const char*, const char*)>("link");
    return call(Path(from).path, Path(to).path);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static const auto call = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const AtPath source(fromFolder, from);
    const AtPath target(toFolder, to);
    return call(source.folder, source.path, target.folder, target.path, flags);
}

int symlink(const char* text, const char* path) {
    static const auto call = real<int (*)(const char*, const char*)>("symlink");
    return call(text, Path(path).path);
}

ssize_t readlink(const char* path, char* out, size_t size) {
    static const auto call = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    return call(Path(path).path, out, size);
}

int chmod(const char* path, mode_t mode) {
    static const auto call = real<int (*)(const char*, mode_t)>("chmod");
    return call(Path(path).path, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    static const auto call = real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    const AtPath at(dirfd, path);
    return call(at.folder, at.path, mode, flags);
}

}  // extern "C"
