#ifndef ZELVO_EXTENSIONS_ARCHIVE_UNPACKER_H
#define ZELVO_EXTENSIONS_ARCHIVE_UNPACKER_H

#include <string>

namespace cocos2d {
namespace extension {

// Unpacks the zip archive at `archivePath` into `folder` (empty, or ending in "/"), entry by entry in the
// archive's order, making the folders every name needs. Any thread; one unpacking runs at a time.
//
// An unpacking that fails or whose process is killed is undone whole. Each file is written beside its place under a temporary name
// and put in its place in one step once it is whole (written, closed, its checksum right), so a file is
// always either its old or its new content; every change is first recorded in the folder's journal
// (UnpackJournal), and a failed unpacking undoes its journal before it returns, so the folder is then as
// it was. The archive's root "version.zelvo", which names the resource version, is put in place only
// after every other entry and after what was written has been flushed to the disk, so that a power cut
// cannot leave the new version number over files that never reached the disk; the journal goes once it is
// in place. An archive without one is not flushed: its journal goes after the last entry.
//
// A journal and temporary files that a killed run left behind are undone and swept first; when the
// journal cannot be undone, nothing is unpacked (false).
//
// The first failure fails the unpacking (false): an archive that cannot be opened or walked, an entry
// name that would leave the folder, that the name buffer cannot hold, that passes through the temporary
// name or the journal's in any letter case, an entry that cannot be read, written or recorded (a full
// disk), running out of memory (which never leaves the function). An archive without entries gives true.
bool unpackArchive(const std::string& archivePath, const std::string& folder);

// Undoes the journal of an unpacking into `folder` that a killed run left behind and deletes its temporary
// files, before anything is read from the folder. When an unpacking runs, this is left to it.
void recoverInterruptedUnpack(const std::string& folder);

// Makes a folder with mode 0777 whatever the umask, which other threads may rely on and so is left
// alone. A folder that exists already is left as it is.
void makeFolder(const std::string& path);

}  // namespace extension
}  // namespace cocos2d

#endif
