#ifndef ZELVO_SUPPORT_UNPACK_JOURNAL_NAME_H
#define ZELVO_SUPPORT_UNPACK_JOURNAL_NAME_H

#include <string>

namespace cocos2d {

// The folder in which an unpacking keeps, until it ends, what it replaces in the folder it unpacks into.
// Nothing in it is ever found by name. Plain names without engine state: safe on any thread.
extern const char kUnpackJournalName[];
// The name every entry is written under, beside its place, before it replaces its file.
extern const char kUnpackingPartName[];

// Both tests take the name in any ASCII letter case and with trailing dots or spaces, as a file system
// that ignores case (exFAT, vfat, an ext4 folder with case folding) or drops those (exFAT, vfat) finds it.
// True when a "/"-separated part of `path` is the journal's name.
bool isInUnpackJournal(const std::string& path);
// True when a "/"-separated part of `path` is the journal's or the temporary name.
bool isUnpackersOwnName(const std::string& path);

}  // namespace cocos2d

#endif
