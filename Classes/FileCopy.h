#ifndef ZELVO_FILECOPY_H
#define ZELVO_FILECOPY_H

#include <cstddef>
#include <memory>
#include <string>

// Whole-file copies of the database stores. A copy is written under a temporary name beside its target
// ("<target>.XXXXXX"), locked with flock while it is written, and renamed over the target when whole, so
// the target is always either its old content or the complete new one.

struct FileBytes {
    std::unique_ptr<unsigned char[]> data;  // null when the file could not be read
    unsigned long size = 0;
};

// The whole file through the engine's file utility (through the search paths when path is relative).
FileBytes readWholeFile(const std::string& path);

// How a copy ended.
struct CopyResult {
    int error = 0;  // 0 when the target was written, else errno of the call that failed
    // False once the target's journals may have been removed: its old content must not be opened then.
    bool targetUsable = true;
};

// Writes the bytes to target through a temporary copy. Before the rename, the target's "-journal",
// "-wal" and "-shm" are removed, since SQLite would play them back into the new content.
CopyResult writeFileReplacing(const std::string& target, const unsigned char* data, size_t size);

// Reads source whole and writes its bytes to target as writeFileReplacing does. A source that cannot be
// read gives an empty target.
CopyResult copyWholeFile(const std::string& source, const std::string& target);

// Removes the temporary copies of target that a killed process left behind; one that a copy under way
// holds locked stays.
void removeLeftoverCopies(const std::string& target);

#endif
