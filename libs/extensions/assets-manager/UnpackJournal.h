#ifndef ZELVO_EXTENSIONS_UNPACK_JOURNAL_H
#define ZELVO_EXTENSIONS_UNPACK_JOURNAL_H

#include <sys/types.h>

#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace cocos2d {
namespace extension {

// What one unpacking changes in its folder, kept in "<folder>/.zelvo-journal/" until it ends, so that a
// failed or killed unpacking can be undone whole. Each change is recorded before it is made, once per
// place: a file about to be replaced gets a second link under "files/" + its relative name (so its old
// content survives the swap), a file or folder about to be added is appended to the list "changes" as one
// NUL-terminated record. Only complete records count, so a record cut short by a kill or a full disk is
// ignored, and the change it was to precede was never made. The list's removal is the commit: a journal
// without it holds nothing to undo. A file is known by its identity (device and inode), not its spelling:
// where the file system ignores letter case, "N.txt" after "n.txt" meets the file the unpacking put
// there, whose change is recorded already.
//
// Where the file system refuses a second link (exFAT, vfat, some network file systems), the old file is
// copied instead, with its mode (a symbolic link as a link), to a name in the journal outside "files/",
// and renamed under "files/" once it is whole, so that "files/" holds only whole records; the undo ignores
// that name, and a copy cut short there goes with the journal. A name on another mount (EXDEV) fails its
// record: the undo could not move the old file back in one step.
//
// A killed process loses no record. The records are not flushed one by one, since a flush per record would
// cost about as much as an fdatasync per file, so a power cut is covered only in part: a kept link is a
// change of metadata, which a file system that keeps those in order (ext4, APFS) never shows after the
// swap it precedes; a record of an added file or folder is data appended to the list, which may reach the
// disk after the rename or mkdir it precedes, so such a name can outlive the undo. A kept copy is the
// exception: its content and then its name are flushed before the swap, since it is then the old file's
// only content.
class UnpackJournal {
public:
    // `folder` is empty or ends in "/".
    explicit UnpackJournal(const std::string& folder);
    ~UnpackJournal();
    UnpackJournal(const UnpackJournal&) = delete;
    UnpackJournal& operator=(const UnpackJournal&) = delete;

    // Starts an empty journal; false when it cannot be made (then nothing may be changed).
    bool open();
    // Before the file `name` (relative, normalised) is written in place. False when the record cannot be
    // written: the change must not be made. A file the unpacking put in place needs none.
    bool recordFile(const std::string& name);
    // After the file `name` is put in place, so that a later spelling of it is known as the unpacking's
    // own. False when it cannot be told which file that is.
    bool notePlaced(const std::string& name);
    // Before the folder `name` is made; nothing is recorded for one that exists.
    bool recordFolder(const std::string& name);
    // The unpacking succeeded once the list is gone: its changes stay and the journal goes. Out of memory
    // after that leaves a journal without its list, which holds nothing to undo.
    bool commit();

private:
    bool append(char kind, const std::string& name);

    std::string _folder;
    std::string _journal;
    std::string _listPath;
    int _list = -1;
    std::unordered_set<std::string> _recordedFolders;
    std::set<std::pair<dev_t, ino_t>> _placed;
};

// Whether an unpacking into `folder` left a journal; true as well when that cannot be told.
bool hasUnpackJournal(const std::string& folder);

// Undoes the journal an unpacking into `folder` left, if any: each replaced file restored, each added file
// removed, each added folder removed when it is empty (deepest first; the caller sweeps the temporary
// files that would keep one), then the journal removed, with any copy that a kill cut short before it
// was kept. A name read back that leaves the folder or passes through the journal is skipped: no archive
// entry has one. Safe to repeat after a kill in the middle. False when something could not be restored;
// the journal then stays for the next attempt.
bool undoUnpackJournal(const std::string& folder);

}  // namespace extension
}  // namespace cocos2d

#endif
