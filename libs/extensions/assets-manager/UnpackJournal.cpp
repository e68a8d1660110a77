#include "assets-manager/UnpackJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "support/file_calls/RelativePath.h"
#include "support/file_calls/UnpackJournalName.h"
#include "support/file_calls/WriteAll.h"

namespace cocos2d {
namespace extension {

namespace {

namespace fs = std::filesystem;

const char kListName[] = "changes";
const char kFilesName[] = "files/";
// Where a copy is written before it takes its name under "files/"; never looked at by the undo.
const char kCopyName[] = "copying";
const size_t kCopyChunkSize = 65536;
const char kAddedFile = 'f';
const char kAddedFolder = 'd';

std::string journalOf(const std::string& folder) {
    return folder + kUnpackJournalName + "/";
}

// What an archive entry may name. Anything else in a journal was written there through another spelling
// of the journal's own name, and undoing it could reach outside the folder or into the journal itself.
bool isUndoable(const std::string& name) {
    return staysInside(name) && !isInUnpackJournal(name);
}

// The complete records of a list, in the order they were written.
std::vector<std::string> readRecords(const std::string& path) {
    std::vector<std::string> records;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return records;
    std::string record;
    for (int c; (c = fgetc(file)) != EOF;) {
        if (c != '\0') {
            record += static_cast<char>(c);
        } else {
            if (record.size() > 1 && isUndoable(record.substr(1)))
                records.push_back(record);
            record.clear();
        }
    }
    fclose(file);
    return records;
}

// Every old file back in its place. A file already moved back by an undo that was cut short is simply no
// longer in the journal.
bool restoreReplacedFiles(const std::string& folder, const std::string& files) {
    std::error_code error;
    if (!fs::exists(files, error))
        return !error;
    std::vector<fs::path> kept;
    fs::recursive_directory_iterator it(files, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // A kept link stays a link, also one that leads nowhere.
        if (!fs::is_directory(it->symlink_status(error)))
            kept.push_back(it->path());
    }
    bool ok = !error;
    for (const fs::path& path : kept) {
        const std::string relative = path.lexically_relative(files).string();
        if (isUndoable(relative))
            ok = rename(path.c_str(), (folder + relative).c_str()) == 0 && ok;
    }
    return ok;
}

// How link() answers on a file system that has no hard links (exFAT, vfat, some network file systems) or
// that takes no further link to this file.
bool refusesLinks(int error) {
    return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The content and mode of the plain file `from` in the new file `to`, on the disk before it is named: the
// copy is then the old file's only content, and the file systems that need copies keep no order among
// their writes. Two flushes per replaced file (with the folder's), only where links are refused.
bool copyFile(const std::string& from, mode_t mode, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[kCopyChunkSize];
    for (ssize_t got; ok && (got = read(in, buffer, sizeof buffer)) != 0;)
        ok = (got < 0 && errno == EINTR) || (got > 0 && writeAll(out, buffer, static_cast<size_t>(got)));
    // A file system that gives all its files one mode (vfat, exFAT) refuses another: the file had that one.
    ok = ok && (fchmod(out, mode & 07777) == 0 || errno == EPERM) && fdatasync(out) == 0;
    if (out >= 0)
        ok = close(out) == 0 && ok;
    close(in);
    return ok;
}

// The name as well as the content must be on the disk before the swap: the file systems that need copies
// keep no order between the rename here and the swap. One that cannot sync a folder (EINVAL) has no such
// flush to give.
bool syncFolderOf(const std::string& path) {
    const int folder =
        ::open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = fsync(folder) == 0 || errno == EINVAL;
    close(folder);
    return synced;
}

// The symbolic link `from`, which a second link would have kept as a link, as the new link `to`.
bool copySymlink(const std::string& from, const std::string& to) {
    std::error_code error;
    const fs::path text = fs::read_symlink(from, error);
    return !error && symlink(text.c_str(), to.c_str()) == 0;
}

// Keeps a copy of `target`, of mode `mode`, under `kept` unless one is kept already, writing it whole
// under `copy` first: a copy cut short by a kill is never put back.
bool keepCopy(const std::string& target, mode_t mode, const std::string& kept, const std::string& copy) {
    // The file system itself says whether another spelling of the name is kept already.
    struct stat older;
    if (lstat(kept.c_str(), &older) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    unlink(copy.c_str());
    const bool copied =
        S_ISLNK(mode) ? copySymlink(target, copy) : S_ISREG(mode) && copyFile(target, mode, copy);
    if (copied && rename(copy.c_str(), kept.c_str()) == 0 && syncFolderOf(kept))
        return true;
    unlink(copy.c_str());
    return false;
}

}  // namespace

UnpackJournal::UnpackJournal(const std::string& folder)
    : _folder(folder), _journal(journalOf(folder)), _listPath(_journal + kListName) {}

UnpackJournal::~UnpackJournal() {
    if (_list >= 0)
        close(_list);
}

bool UnpackJournal::open() {
    if (mkdir(_journal.c_str(), 0700) != 0 || mkdir((_journal + kFilesName).c_str(), 0700) != 0)
        return false;
    _list = ::open(_listPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    return _list >= 0;
}

bool UnpackJournal::append(char kind, const std::string& name) {
    const std::string record = kind + name + '\0';
    return writeAll(_list, record.data(), record.size());
}

bool UnpackJournal::recordFile(const std::string& name) {
    const std::string target = _folder + name;
    struct stat existing;
    // Any answer but "not there" leaves unknown what the change would replace: it must not be made.
    if (lstat(target.c_str(), &existing) != 0)
        return errno == ENOENT && append(kAddedFile, name);
    // Nothing to keep for a folder (putting a file in its place fails) nor for a file this unpacking put
    // in place, whatever its spelling. Any other file is old and kept; doubt falls on keeping: vfat and
    // exFAT make up inode numbers per cached inode, so the unpacking's own file may come back under a
    // number it did not note, and is then kept as if old.
    if (S_ISDIR(existing.st_mode) || _placed.count({existing.st_dev, existing.st_ino}) != 0)
        return true;
    const std::string kept = _journal + kFilesName + name;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        mkdir((_journal + kFilesName + name.substr(0, slash)).c_str(), 0700);
    // A second link, not a copy: the old content stays where the journal can find it, at no cost. One kept
    // already under a name the file system takes for the same is the older content.
    if (link(target.c_str(), kept.c_str()) == 0 || errno == EEXIST)
        return true;
    return refusesLinks(errno) && keepCopy(target, existing.st_mode, kept, _journal + kCopyName);
}

bool UnpackJournal::notePlaced(const std::string& name) {
    struct stat placed;
    if (lstat((_folder + name).c_str(), &placed) != 0)
        return false;
    _placed.insert({placed.st_dev, placed.st_ino});
    return true;
}

bool UnpackJournal::recordFolder(const std::string& name) {
    if (!_recordedFolders.insert(name).second)
        return true;
    struct stat existing;
    if (lstat((_folder + name).c_str(), &existing) == 0)
        return true;
    return errno == ENOENT && append(kAddedFolder, name);
}

bool UnpackJournal::commit() {
    close(_list);
    _list = -1;
    if (unlink(_listPath.c_str()) != 0)
        return false;
    try {
        std::error_code ignored;
        fs::remove_all(_journal, ignored);
    } catch (const std::bad_alloc&) {
        // Committed all the same; the next unpacking or start removes what is left.
    }
    return true;
}

bool hasUnpackJournal(const std::string& folder) {
    struct stat journal;
    return lstat(journalOf(folder).c_str(), &journal) == 0 || errno != ENOENT;
}

bool undoUnpackJournal(const std::string& folder) {
    const std::string journal = journalOf(folder);
    const std::string list = journal + kListName;
    std::error_code error;
    if (!fs::exists(journal, error))
        return !error;
    // Without the list the unpacking committed, or recorded nothing before it ended.
    bool ok = true;
    if (fs::exists(list, error)) {
        const std::vector<std::string> records = readRecords(list);
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if ((*record)[0] == kAddedFile && unlink((folder + record->substr(1)).c_str()) != 0)
                ok = errno == ENOENT && ok;
        }
        ok = restoreReplacedFiles(folder, journal + kFilesName) && ok;
        // Latest first, so a folder goes before the folder that holds it; the temporary files that would
        // keep one were swept before.
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if ((*record)[0] == kAddedFolder)
                rmdir((folder + record->substr(1)).c_str());
        }
        if (!ok || unlink(list.c_str()) != 0)
            return false;
    }
    fs::remove_all(journal, error);
    return !error;
}

}  // namespace extension
}  // namespace cocos2d
