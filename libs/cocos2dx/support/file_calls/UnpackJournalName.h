#ifndef ZELVO_SUPPORT_UNPACK_JOURNAL_NAME_H
#define ZELVO_SUPPORT_UNPACK_JOURNAL_NAME_H

#include <string>

namespace cocos2d {

// The folder in which an unpacking keeps, until it ends, what it replaces in the folder it unpacks into.
// Nothing in it is ever found by name. Plain names without engine state: safe on any thread.
extern const char kUnpackJournalName[];
// True when a "/"-separated part of `path` is the journal's name.
bool isInUnpackJournal(const std::string& path);

}  // namespace cocos2d

#endif
