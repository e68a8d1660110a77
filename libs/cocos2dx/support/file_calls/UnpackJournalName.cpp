#include "support/file_calls/UnpackJournalName.h"

namespace cocos2d {

const char kUnpackJournalName[] = ".zelvo-journal";

bool isInUnpackJournal(const std::string& path) {
    const size_t length = sizeof kUnpackJournalName - 1;
    for (size_t at = path.find(kUnpackJournalName); at != std::string::npos;
         at = path.find(kUnpackJournalName, at + 1)) {
        if ((at == 0 || path[at - 1] == '/') && (at + length == path.size() || path[at + length] == '/'))
            return true;
    }
    return false;
}

}  // namespace cocos2d
