// Run with FileSystemInterposer preloaded (ctest does): each case on a plain folder and on folders that
// behave as other file systems do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AssetsTestSupport.h"
#include "FolderSnapshot.h"
#include "LinkRefusal.h"
#include "assets-manager/ArchiveUnpacker.h"

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer would refuse to start with a library preloaded before its own.
extern "C" const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}
#endif

namespace assets_test {
namespace {

void write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

const char kCaseFolded[] = "ZELVO_TEST_CASE_FOLDED";
const char kOpenDeletedKept[] = "ZELVO_TEST_OPEN_DELETED_KEPT";

// Documents with "victim.txt" and, in it, "tmpdir" holding an earlier package.
class UnpackFileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / "case-folding-XXXXXX").string();
        ASSERT_NE(mkdtemp(&root_[0]), nullptr);
        documents_ = root_ + "/documents/";
        folder_ = documents_ + "tmpdir/";
    }
    void TearDown() override {
        unsetenv(kCaseFolded);
        unsetenv(kOpenDeletedKept);
        fs::remove_all(root_);
    }
    // A fresh Documents folder that behaves as the interposer's variable `quirk` says (none when null).
    void prepare(const char* quirk, const std::map<std::string, std::string>& files) {
        unsetenv(kCaseFolded);
        unsetenv(kOpenDeletedKept);
        fs::remove_all(documents_);
        write(documents_ + "victim.txt", "victim");
        fs::create_directories(folder_);
        for (const auto& file : files)
            write(folder_ + file.first, file.second);
        if (quirk != nullptr)
            setenv(quirk, documents_.substr(0, documents_.size() - 1).c_str(), 1);
    }

    std::string root_;
    std::string documents_;
    std::string folder_;
};

// Where letter case is ignored, one file the unpacking added, met again under other spellings, is still the
// unpacking's own, and an old file under another spelling is kept; an entry that names the journal in
// capitals is refused, so it can never become the journal's list. Where a deleted file stays while it is
// open, the journal is closed before it goes. A failed unpacking leaves the folder exactly as it was.
TEST_F(UnpackFileSystemTest, AFailedUnpackingLeavesTheFolderAsItWas) {
    prepare(kCaseFolded, {});
    ASSERT_TRUE(fs::exists(documents_ + "VICTIM.TXT")) << "needs FileSystemInterposer preloaded";
    const ZipEntry broken = {"broken.bin", std::string(40000, 'b'), ZipEntry::kBrokenDeflate};
    const struct {
        const char* name;
        std::map<std::string, std::string> before;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"an added file under a second spelling", {{"keep.txt", "old"}}, {{"n.txt", "N1"}, {"N.txt", "N2"}}},
        {"and a third",
         {{"keep.txt", "old"}},
         {{"n.txt", "N1"}, {"N.txt", "N2"}, {"n.TXT", "N3"}, {"d/a.txt", "A1"}, {"D/A.txt", "A2"}}},
        {"an old file under a second spelling", {{"n.txt", "old"}}, {{"N.txt", "N1"}, {"n.txt", "N2"}}},
        {"both spellings old",
         {{"n.txt", "old n"}, {"d/N.txt", "old N"}},
         {{"N.txt", "N1"}, {"d/n.txt", "N2"}}},
        {"the journal's list in capitals",
         {{"keep.txt", "old"}},
         {{"keep.txt", "new"}, {".ZELVO-JOURNAL/changes", std::string("f../victim.txt\0", 15)}}},
    };
    for (const bool linksRefused : {false, true}) {
        // exFAT and vfat also have no hard links: the journal keeps copies there.
        std::optional<LinksRefused> refusal;
        if (linksRefused)
            refusal.emplace();
        for (const char* quirk : {static_cast<const char*>(nullptr), kCaseFolded, kOpenDeletedKept}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + (quirk != nullptr ? quirk : "plain") +
                             (linksRefused ? ", links refused" : ""));
                prepare(quirk, c.before);
                std::vector<ZipEntry> entries = c.entries;
                entries.push_back(broken);
                const std::string archive = root_ + "/package.zip";
                write(archive, makeZip(entries));
                const std::map<std::string, std::string> before = folderSnapshot(folder_);
                EXPECT_FALSE(cocos2d::extension::unpackArchive(archive, folder_));
                EXPECT_EQ(folderSnapshot(folder_), before);
                EXPECT_TRUE(fs::exists(documents_ + "victim.txt"));
            }
        }
    }
}

}  // namespace
}  // namespace assets_test
