#include "assets-manager/ArchiveUnpacker.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "assets-manager/UnpackJournal.h"
#include "support/file_calls/RelativePath.h"
#include "support/file_calls/UnpackJournalName.h"

namespace cocos2d {
namespace extension {

namespace {

namespace fs = std::filesystem;

const size_t kEntryNameBufferSize = 512;
const size_t kUnpackChunkSize = 8192;
const size_t kEndRecordSize = 22;
const char kVersionFileName[] = "version.zelvo";

// The asset manager's worker and the package loader unpack into the same folder; serialised, the sweep
// can never take a temporary file that another unpacking is still writing, nor an undo a journal that
// another is still keeping.
std::mutex& unpackMutex() {
    static std::mutex* mutex = new std::mutex();  // never destroyed: a worker may outlive static teardown
    return *mutex;
}

// An entry may only name something inside the folder, must fit the name buffer, and may pass through
// neither the temporary name, which the next sweep would delete, nor the journal's, in any letter case.
bool isSafeEntryName(const char* name, uLong length) {
    if (length == 0 || length >= kEntryNameBufferSize || strlen(name) != length)
        return false;
    return staysInside(name) && strchr(name, '\\') == nullptr && !isUnpackersOwnName(name);
}

// "version.zelvo" in the folder itself, also spelt "./version.zelvo"; not one in a sub-folder.
bool isRootVersionFile(const char* name) {
    while (name[0] == '/' || (name[0] == '.' && name[1] == '/'))
        name += name[0] == '/' ? 1 : 2;
    return strcmp(name, kVersionFileName) == 0;
}

// One spelling per place, so that "./a" and "a" are one name to the journal.
std::string normalName(const std::string& name) {
    std::string normal = fs::path(name).lexically_normal().string();
    if (!normal.empty() && normal.back() == '/')
        normal.pop_back();
    return normal;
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

// Deletes the temporary files of an unpacking that was killed, anywhere under the folder but the journal.
void sweepLeftovers(const std::string& folder) {
    std::error_code error;
    std::vector<fs::path> leftovers;
    fs::recursive_directory_iterator it(folder.empty() ? "." : folder, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (it.depth() == 0 && it->path().filename() == kUnpackJournalName)
            it.disable_recursion_pending();
        else if (it->path().filename() == kUnpackingPartName && !it->is_directory(error))
            leftovers.push_back(it->path());
    }
    for (const fs::path& path : leftovers)
        fs::remove(path, error);
}

// Puts the whole temporary file `part` in the place of `target` in one step. An existing file is swapped
// with it and its old content then dropped under the temporary name (the journal holds its own link or
// copy):
// renaming over it would make ext4 start writing the new file back at once (its replace-by-rename rule),
// which made unpacking over an earlier package far slower than into an empty folder. Anything but a
// plain file in the way is left to the rename, which refuses a folder.
bool replaceWith(const std::string& part, const std::string& target) {
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        remove(part.c_str());
        return true;
    }
    return rename(part.c_str(), target.c_str()) == 0;
}

std::string partBeside(const std::string& target) {
    return target.substr(0, target.rfind('/') + 1) + kUnpackingPartName;
}

// A new file under the name `part`, never one that was there: a name left behind when a swap's removal
// failed may still be a second link to the journal's only copy of an old file, which opening it for
// writing would cut short.
FILE* createNew(const std::string& part) {
    if (unlink(part.c_str()) != 0 && errno != ENOENT)
        return nullptr;
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(part.c_str());
    }
    return file;
}

// Streams the current entry into the temporary file `part`; false on a read, write, close or checksum
// failure, with the temporary file gone. The entry is closed either way.
bool writeCurrentEntry(unzFile zip, const std::string& part) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    FILE* out = createNew(part);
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
    if (!written)
        remove(part.c_str());
    return written;
}

// The written entry `name` into its place, recorded first and noted after. The temporary file goes
// whatever fails, out of memory too.
bool putInPlace(UnpackJournal& journal, const std::string& folder, const std::string& name,
                const std::string& part) {
    bool placed = false;
    try {
        const std::string normal = normalName(name);
        placed = journal.recordFile(normal) && replaceWith(part, folder + name) && journal.notePlaced(normal);
    } catch (const std::bad_alloc&) {
        placed = false;
    }
    if (!placed)
        remove(part.c_str());
    return placed;
}

// Every file the unpacking wrote, the held-back version file among them, on the disk before the version
// file names the new version: one flush of the folder's file system costs less than one per file.
bool flushFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = syncfs(fd) == 0;
    close(fd);
    return flushed;
}

// Unpacks every entry of the open archive, the root version file last; false at the first failure.
bool unpackEntries(unzFile zip, const std::string& folder, UnpackJournal& journal) {
    unz_global_info global;
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK)
        return false;
    bool versionHeld = false;
    unz_file_pos versionEntry;
    std::string versionName;
    for (uLong i = 0; i < global.number_entry; ++i) {
        unz_file_info info;
        char name[kEntryNameBufferSize];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            !isSafeEntryName(name, info.size_filename))
            return false;
        for (const char* slash = strchr(name, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
            const std::string parent(name, static_cast<size_t>(slash - name));
            if (!journal.recordFolder(normalName(parent)))
                return false;
            makeFolder(folder + parent);
        }
        // A folder entry was made above. A symbolic-link entry has no special handling: its target text
        // is written as a plain file.
        const bool isFolder = name[info.size_filename - 1] == '/';
        if (!isFolder && isRootVersionFile(name)) {
            // A later copy in the same archive wins, as it would when written in order.
            if (unzGetFilePos(zip, &versionEntry) != UNZ_OK)
                return false;
            versionHeld = true;
            versionName = name;
        } else if (!isFolder) {
            const std::string part = partBeside(folder + name);
            if (!writeCurrentEntry(zip, part) || !putInPlace(journal, folder, name, part))
                return false;
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK)
            return false;
    }
    if (!versionHeld)
        return true;
    const std::string part = partBeside(folder + versionName);
    if (unzGoToFilePos(zip, &versionEntry) != UNZ_OK || !writeCurrentEntry(zip, part))
        return false;
    if (!flushFolder(folder)) {
        remove(part.c_str());
        return false;
    }
    return putInPlace(journal, folder, versionName, part);
}

// What a killed unpacking left: its temporary files deleted, then its journal undone. False when the
// journal stays. A journal is kept from before the first temporary file is written until the last is
// gone, so without one the folder, which holds every unpacked file, need not be walked.
bool recoverLocked(const std::string& folder) {
    if (!hasUnpackJournal(folder))
        return true;
    sweepLeftovers(folder);
    return undoUnpackJournal(folder);
}

bool unpackLocked(const std::string& archivePath, const std::string& folder) {
    if (!recoverLocked(folder))
        return false;
    unzFile zip = unzOpen(archivePath.c_str());
    if (zip == nullptr)
        return isEmptyArchive(archivePath);
    bool ok = false;
    // Out of memory midway is a failed unpacking, undone at once like any other. The journal's list is
    // closed before the undo: a file system that keeps an open deleted file under a hidden name (FUSE,
    // NFS) would keep the journal's folder.
    try {
        UnpackJournal journal(folder);
        ok = journal.open() && unpackEntries(zip, folder, journal) && journal.commit();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    unzClose(zip);
    // Undone as at a start, the sweep included: no temporary name outlives a failed unpacking.
    if (!ok)
        recoverLocked(folder);
    return ok;
}

}  // namespace

void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        chmod(path.c_str(), 0777);
}

bool unpackArchive(const std::string& archivePath, const std::string& folder) {
    // Out of memory in the undo leaves the journal whole for the next start.
    try {
        std::lock_guard<std::mutex> lock(unpackMutex());
        return unpackLocked(archivePath, folder);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void recoverInterruptedUnpack(const std::string& folder) {
    std::unique_lock<std::mutex> lock(unpackMutex(), std::try_to_lock);
    // An unpacking that runs keeps its own journal and undoes it itself when it fails.
    if (lock.owns_lock())
        recoverLocked(folder);
}

}  // namespace extension
}  // namespace cocos2d
