#ifndef ZELVO_EXTENSIONS_ARCHIVE_UNPACKER_H
#define ZELVO_EXTENSIONS_ARCHIVE_UNPACKER_H

#include <string>

namespace cocos2d {
namespace extension {

// Unpacks the zip archive at `archivePath` into `folder` (empty, or ending in "/"), entry by entry in the
// archive's order, making the folders every name needs. Any thread; one unpacking runs at a time.
//
// Each file is written beside its place under a temporary name and put in its place in one step once it is
// whole (written, closed, its checksum right), so a file is always either its old or its new content; the
// temporary file of a failed entry is deleted at once, and those a killed run left behind are swept at
// the start of the next unpacking. The archive's root "version.zelvo", which names the resource version,
// is put in place only after every other entry, and not at all when one failed.
//
// The first failure ends the unpacking (false): an archive that cannot be opened or walked, an entry
// name that would leave the folder or that the name buffer cannot hold, an entry that cannot be read or
// written. What was unpacked before it stays. An archive without entries gives true.
bool unpackArchive(const std::string& archivePath, const std::string& folder);

// Makes a folder with mode 0777 whatever the umask, which other threads may rely on and so is left
// alone. A folder that exists already is left as it is.
void makeFolder(const std::string& path);

}  // namespace extension
}  // namespace cocos2d

#endif
