#ifndef ZELVO_TESTS_FOLDER_SNAPSHOT_H
#define ZELVO_TESTS_FOLDER_SNAPSHOT_H

#include <map>
#include <string>

// Every name under `folder`, relative and as the disk spells it, with its content; folders end in "/" and
// have none. For comparing a folder with itself before and after a change.
std::map<std::string, std::string> folderSnapshot(const std::string& folder);

#endif
