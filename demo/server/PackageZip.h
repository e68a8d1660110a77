#ifndef ZELVO_DEMO_PACKAGEZIP_H
#define ZELVO_DEMO_PACKAGEZIP_H

#include <string>

// A zip archive, in memory, of every regular file below `folder`, named by its path relative to the
// folder, in name order. With `paddingBytes` above 0 an extra stored entry "res/demo-padding.bin" of
// that many bytes that do not compress makes the package large enough for a download to show progress.
// False, with the reason, when a file cannot be read or the archive cannot be written.
bool zipFolder(const std::string& folder, size_t paddingBytes, std::string* archive, std::string* error);

#endif
