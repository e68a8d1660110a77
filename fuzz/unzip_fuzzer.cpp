// The shared unpacking routine on any archive, into a fresh folder: whatever the archive, nothing is
// written outside the folder, no link is made, no temporary file is left, and nothing crashes.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "assets-manager/ArchiveUnpacker.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = fuzz::resourceFolder() + "unzip/";
    const std::string folder = root + "out/";
    const std::string archive = fuzz::resourceFolder() + "package.zip";
    fs::remove_all(root);
    fs::create_directories(folder);
    fuzz::writeFile(archive, data, size);

    cocos2d::extension::unpackArchive(archive, folder);

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0 || path + "/" == folder);
        FUZZ_CHECK(!entry.is_symlink());
        FUZZ_CHECK(entry.path().filename() != ".zelvo-unpacking");
    }
    return 0;
}
