#include "FuzzSupport.h"

#include <cstdio>
#include <filesystem>

#include "platform/CCFileUtils.h"
#include "platform/linux/CCFileUtilsIOS.h"

namespace fuzz {

namespace {

std::string makeFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "zelvo-fuzz-XXXXXX").string();
    if (!mkdtemp(&folder[0])) {
        perror("mkdtemp");
        abort();
    }
    folder += "/";
    std::filesystem::create_directories(folder + "bundle");
    auto* utils = dynamic_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
    utils->setBundleRoot(folder + "bundle/");
    utils->setDocumentsPath(folder + "Documents");
    utils->setSearchPaths({});
    return folder;
}

}  // namespace

const std::string& resourceFolder() {
    static const std::string folder = makeFolder();
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        perror(path.c_str());
        abort();
    }
}

}  // namespace fuzz
