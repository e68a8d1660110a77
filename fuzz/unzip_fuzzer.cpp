// The shared unpacking routine on any archive, over the files of an earlier package and then over its own
// earlier unpack: whatever the archive, nothing is written outside the folder, no link is made, no
// journal or temporary file is left, an unpacking that fails leaves the folder exactly as it was (names
// and contents), and nothing crashes.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FolderSnapshot.h"
#include "FuzzSupport.h"
#include "assets-manager/ArchiveUnpacker.h"
#include "support/file_calls/UnpackJournalName.h"

namespace fs = std::filesystem;

namespace {

void write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Unpacks and checks what the folder holds afterwards against what it held before.
void unpackAndCheck(const std::string& root, const std::string& folder, const std::string& archive) {
    const std::map<std::string, std::string> before = folderSnapshot(folder);
    const bool ok = cocos2d::extension::unpackArchive(archive, folder);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0 || path + "/" == folder);
        FUZZ_CHECK(!entry.is_symlink());
        FUZZ_CHECK(!cocos2d::isUnpackersOwnName(entry.path().filename().string()));
    }
    if (!ok)
        FUZZ_CHECK(folderSnapshot(folder) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = fuzz::resourceFolder() + "unzip/";
    const std::string folder = root + "out/";
    const std::string archive = fuzz::resourceFolder() + "package.zip";
    fs::remove_all(root);
    fs::create_directories(folder);
    // An earlier package under names the seeds use, so that entries replace files as well as add them.
    for (const char* name : {"version.zelvo", "a.txt", "res/a.png", "a/b/c.txt", "x/y.txt"})
        write(folder + name, std::string("old ") + name);
    fs::create_directories(folder + "empty");
    fuzz::writeFile(archive, data, size);

    unpackAndCheck(root, folder, archive);
    // Over its own unpack, every file changed since, so that a failure has something to undo.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            std::ofstream(entry.path(), std::ios::binary | std::ios::app) << "!";
    }
    unpackAndCheck(root, folder, archive);
    return 0;
}
