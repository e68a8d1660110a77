#include "assets-manager/ArchiveUnpacker.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace cocos2d {
namespace extension {

namespace {

const size_t kEntryNameBufferSize = 512;
const size_t kUnpackChunkSize = 8192;
const size_t kEndRecordSize = 22;
// The name every entry is written under before it replaces its file; also how the sweep knows leftovers.
const char kPartName[] = ".zelvo-unpacking";
const char kVersionFileName[] = "version.zelvo";

// The asset manager's worker and the package loader unpack into the same folder; serialised, the sweep
// can never take a temporary file that another unpacking is still writing.
std::mutex& unpackMutex() {
    static std::mutex* mutex = new std::mutex();  // never destroyed: a worker may outlive static teardown
    return *mutex;
}

const char* lastPart(const char* name) {
    const char* slash = strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

// An entry may only name something inside the folder, must fit the name buffer, and may not take the
// temporary name, which the next sweep would delete.
bool isSafeEntryName(const char* name, uLong length) {
    if (length == 0 || length >= kEntryNameBufferSize || strlen(name) != length)
        return false;
    if (name[0] == '/' || strchr(name, '\\') != nullptr || strcmp(lastPart(name), kPartName) == 0)
        return false;
    for (const char* part = name;;) {
        const char* slash = strchr(part, '/');
        const size_t partLength = slash != nullptr ? static_cast<size_t>(slash - part) : strlen(part);
        if (partLength == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (slash == nullptr)
            return true;
        part = slash + 1;
    }
}

// "version.zelvo" in the folder itself, also spelt "./version.zelvo"; not one in a sub-folder.
bool isRootVersionFile(const char* name) {
    while (name[0] == '/' || (name[0] == '.' && name[1] == '/'))
        name += name[0] == '/' ? 1 : 2;
    return strcmp(name, kVersionFileName) == 0;
}

// minizip's reader does not find an end record at the very start of the file, so it refuses an archive
// without entries, which is that record alone (plus its comment).
bool isEmptyArchive(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char record[kEndRecordSize];
    long size = -1;
    if (fread(record, 1, sizeof record, file) == sizeof record && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    fclose(file);
    if (size < 0 || memcmp(record, "PK\x05\x06", 4) != 0)
        return false;
    const unsigned entries = record[10] | record[11] << 8;
    const unsigned commentLength = record[20] | record[21] << 8;
    return entries == 0 && size == static_cast<long>(kEndRecordSize + commentLength);
}

// Deletes the temporary files of an unpacking that was killed, anywhere under the folder.
void sweepLeftovers(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> leftovers;
    fs::recursive_directory_iterator it(folder.empty() ? "." : folder, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (it->path().filename() == kPartName && !it->is_directory(error))
            leftovers.push_back(it->path());
    }
    for (const fs::path& path : leftovers)
        fs::remove(path, error);
}

// Puts the whole temporary file `part` in the place of `target` in one step. An existing file is swapped
// with it and its old content then deleted under the temporary name: renaming over it would make ext4
// start writing the new file back at once (its replace-by-rename rule), which made unpacking over an
// earlier package far slower than into an empty folder. Anything but a plain file in the way is left to
// the rename, which refuses a folder.
bool replaceWith(const std::string& part, const std::string& target) {
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        remove(part.c_str());
        return true;
    }
    return rename(part.c_str(), target.c_str()) == 0;
}

// Streams the current entry into a temporary file beside `target` and renames it over `target` once it
// is whole; false on a read, write, close or checksum failure, with the temporary file gone. The entry is
// closed either way.
bool unpackCurrentEntry(unzFile zip, const std::string& target) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    const std::string part = target.substr(0, target.rfind('/') + 1) + kPartName;
    FILE* out = fopen(part.c_str(), "wb");
    if (out == nullptr) {
        unzCloseCurrentFile(zip);
        return false;
    }
    char buffer[kUnpackChunkSize];
    bool written = true;
    int got;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
            written = false;
            break;
        }
    }
    written = fclose(out) == 0 && written && got == 0;
    // Reports a checksum mismatch once the whole entry has been read.
    written = unzCloseCurrentFile(zip) == UNZ_OK && written;
    if (written && replaceWith(part, target))
        return true;
    remove(part.c_str());
    return false;
}

}  // namespace

void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        chmod(path.c_str(), 0777);
}

bool unpackArchive(const std::string& archivePath, const std::string& folder) {
    std::lock_guard<std::mutex> lock(unpackMutex());
    sweepLeftovers(folder);
    unzFile zip = unzOpen(archivePath.c_str());
    if (zip == nullptr)
        return isEmptyArchive(archivePath);
    unz_global_info global;
    bool ok = unzGetGlobalInfo(zip, &global) == UNZ_OK;
    bool versionHeld = false;
    unz_file_pos versionEntry;
    std::string versionName;
    for (uLong i = 0; ok && i < global.number_entry; ++i) {
        unz_file_info info;
        char name[kEntryNameBufferSize];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            !isSafeEntryName(name, info.size_filename)) {
            ok = false;
            break;
        }
        for (const char* slash = strchr(name, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
            makeFolder(folder + std::string(name, static_cast<size_t>(slash - name)));
        }
        // A folder entry was made above. A symbolic-link entry has no special handling: its target text
        // is written as a plain file.
        const bool isFolder = name[info.size_filename - 1] == '/';
        if (!isFolder && isRootVersionFile(name)) {
            // A later copy in the same archive wins, as it would when written in order.
            versionHeld = unzGetFilePos(zip, &versionEntry) == UNZ_OK;
            ok = versionHeld;
            versionName = name;
        } else if (!isFolder) {
            ok = unpackCurrentEntry(zip, folder + name);
        }
        if (ok && i + 1 < global.number_entry)
            ok = unzGoToNextFile(zip) == UNZ_OK;
    }
    if (ok && versionHeld) {
        ok = unzGoToFilePos(zip, &versionEntry) == UNZ_OK && unpackCurrentEntry(zip, folder + versionName);
    }
    unzClose(zip);
    return ok;
}

}  // namespace extension
}  // namespace cocos2d
