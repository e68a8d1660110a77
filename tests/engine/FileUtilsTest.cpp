#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CCFileUtils.h"
#include "platform/linux/CCFileUtilsIOS.h"

using cocos2d::CCFileUtils;
using cocos2d::CCFileUtilsIOS;
namespace fs = std::filesystem;

namespace {

// A bundle folder and a Documents folder under a fresh temporary folder, removed afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fileutils-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern + "/";
        fs::create_directories(bundle());
        utils_.setBundleRoot(bundle());
        utils_.setDocumentsPath(root_ + "Documents");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string bundle() const { return root_ + "bundle/"; }
    std::string tmpdir() const { return root_ + "Documents/tmpdir/"; }

    static void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // What the update screen does: the download folder goes first, also when it is listed already.
    void putTmpdirFirst() {
        std::vector<std::string> paths = utils_.getSearchPaths();
        paths.insert(paths.begin(), utils_.getWritablePath() + "tmpdir");
        utils_.setSearchPaths(paths);
    }

    std::string root_;
    CCFileUtilsIOS utils_;
};

TEST_F(FileUtilsTest, SharedInstanceIsTheSingleFileUtilsIOS) {
    CCFileUtils* shared = CCFileUtils::sharedFileUtils();
    EXPECT_EQ(shared, CCFileUtils::sharedFileUtils());
    EXPECT_NE(dynamic_cast<CCFileUtilsIOS*>(shared), nullptr);
    EXPECT_EQ(shared->getWritablePath().back(), '/');
}

TEST_F(FileUtilsTest, WritablePathIsTheDocumentsFolderWithSlash) {
    EXPECT_EQ(utils_.getWritablePath(), root_ + "Documents/");
    EXPECT_TRUE(fs::is_directory(utils_.getWritablePath()));
    utils_.setDocumentsPath(root_ + "nested/Docs/");
    EXPECT_EQ(utils_.getWritablePath(), root_ + "nested/Docs/");
    EXPECT_TRUE(fs::is_directory(root_ + "nested/Docs"));
}

TEST_F(FileUtilsTest, DefaultsAndRelativeFoldersComeFromHomeAndTheWorkingDirectory) {
    const std::string cwd = fs::current_path().string() + "/";
    const char* oldHome = getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (root_ + "home").c_str(), 1);
    CCFileUtilsIOS fresh;
    if (oldHome) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    EXPECT_EQ(fresh.getWritablePath(), root_ + "home/Documents/");
    // Only a folder set for use is made.
    EXPECT_FALSE(fs::exists(root_ + "home/Documents"));
    EXPECT_EQ(fresh.getBundleRoot(), cwd);
    fresh.setBundleRoot("Resources");
    EXPECT_EQ(fresh.getBundleRoot(), cwd + "Resources/");
}

TEST_F(FileUtilsTest, SearchPathsResolveInOrderThenTheBundle) {
    const std::string a = root_ + "a/";
    const std::string b = root_ + "b/";
    const std::string rel = bundle() + "rel/";
    write(a + "x", "");
    write(b + "x", "");
    write(bundle() + "x", "");
    write(b + "y", "");
    write(bundle() + "y", "");
    write(bundle() + "z", "");
    write(rel + "r", "");
    write(bundle() + "r", "");
    write(b + "sub/w", "");
    fs::create_directories(a + "d");  // a folder never matches a file name
    write(bundle() + "d", "");

    utils_.setSearchPaths({a, root_ + "b", a, "rel"});
    EXPECT_EQ(utils_.getSearchPaths(), (std::vector<std::string>{a, b, a, rel}));

    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"x", a + "x"},
        {"y", b + "y"},
        {"z", bundle() + "z"},
        {"r", rel + "r"},
        {"sub/w", b + "sub/w"},
        {"d", bundle() + "d"},
        {"missing.png", "missing.png"},
        {"sub/missing", "sub/missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils_.fullPathForFilename(c.name), c.expected) << c.name;
    }
}

TEST_F(FileUtilsTest, TmpdirPutFirstBeatsTheBundleAndStaysDuplicated) {
    write(bundle() + "core.zelvo", "bundle");
    write(tmpdir() + "core.zelvo", "downloaded");
    putTmpdirFirst();
    putTmpdirFirst();
    EXPECT_EQ(utils_.getSearchPaths(), (std::vector<std::string>{tmpdir(), tmpdir()}));

    EXPECT_EQ(utils_.fullPathForFilename("core.zelvo"), tmpdir() + "core.zelvo");
    unsigned long size = 0;
    unsigned char* data = utils_.getFileData("core.zelvo", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "downloaded");
    delete[] data;
}

TEST_F(FileUtilsTest, FileUnpackedAfterAMissIsFoundByTheNextLookup) {
    putTmpdirFirst();
    EXPECT_EQ(utils_.fullPathForFilename("res/new.png"), "res/new.png");
    write(bundle() + "res/new.png", "old");
    EXPECT_EQ(utils_.fullPathForFilename("res/new.png"), bundle() + "res/new.png");
    write(tmpdir() + "res/new.png", "new");
    EXPECT_EQ(utils_.fullPathForFilename("res/new.png"), tmpdir() + "res/new.png");
    fs::remove(tmpdir() + "res/new.png");
    EXPECT_EQ(utils_.fullPathForFilename("res/new.png"), bundle() + "res/new.png");
}

// What an unpacking keeps in its journal is never taken for a resource, however the name reaches it.
TEST_F(FileUtilsTest, NothingInAnUnpackingsJournalIsFound) {
    write(tmpdir() + ".zelvo-journal/files/res/a.png", "old");
    // As a file system that ignores letter case shows the journal under another spelling.
    write(tmpdir() + ".ZELVO-JOURNAL/files/res/a.png", "old");
    write(tmpdir() + ".zelvo-journaled/a.png", "a resource");
    write(tmpdir() + "res/b.png", "b");
    putTmpdirFirst();
    const struct {
        std::string name;
        bool found;
    } cases[] = {
        {".zelvo-journal/files/res/a.png", false},
        {"res/../.zelvo-journal/files/res/a.png", false},
        {"./.zelvo-journal/files/res/a.png", false},
        {".ZELVO-JOURNAL/files/res/a.png", false},
        {".zelvo-journaled/a.png", true},
    };
    for (const auto& c : cases) {
        const std::string path = utils_.fullPathForFilename(c.name.c_str());
        EXPECT_EQ(path != c.name, c.found) << c.name;
        EXPECT_EQ(utils_.isFileExist(tmpdir() + c.name), c.found) << c.name;
    }
}

TEST_F(FileUtilsTest, AbsoluteNamesAreReturnedUnchanged) {
    write(root_ + "abs.db", "");
    write(bundle() + root_ + "missing.db", "");  // the same name below the bundle must not be taken
    utils_.setSearchPaths({bundle()});
    EXPECT_EQ(utils_.fullPathForFilename((root_ + "abs.db").c_str()), root_ + "abs.db");
    EXPECT_EQ(utils_.fullPathForFilename((root_ + "missing.db").c_str()), root_ + "missing.db");
    EXPECT_EQ(utils_.fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, ExistenceAsksTheBundleForRelativeAndTheFileSystemForAbsolute) {
    write(bundle() + "core.zelvo", "");
    write(bundle() + "res/a.png", "");
    write(tmpdir() + "only-downloaded.js", "");
    putTmpdirFirst();
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {"", false},
        {"core.zelvo", true},
        {"res/a.png", true},
        {"res", true},
        {"only-downloaded.js", false},  // search paths play no part
        {"missing", false},
        {tmpdir() + "only-downloaded.js", true},
        {tmpdir(), true},  // a folder counts
        {root_ + "Documents", true},
        {tmpdir() + "missing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils_.isFileExist(c.path), c.exists) << c.path;
    }
}

TEST_F(FileUtilsTest, FileDataIsTheWholeFileOwnedByTheCaller) {
    const std::string binary("\0\x01\xff\0zelvo\0\n\r", 12);
    write(bundle() + "empty", "");
    write(bundle() + "binary.bin", binary);
    write(bundle() + "text.txt", "1.0.3\n");
    fs::create_directories(bundle() + "folder");

    const struct {
        std::string name;
        const char* mode;
        bool hasBuffer;
        std::string bytes;
    } cases[] = {
        {"empty", "rb", true, ""},
        {"binary.bin", "rb", true, binary},
        {"binary.bin", "r", true, binary},
        {bundle() + "binary.bin", "rb", true, binary},
        {"text.txt", "r", true, "1.0.3\n"},
        {"missing", "rb", false, ""},
        {bundle() + "missing", "rb", false, ""},
        {"folder", "rb", false, ""},
        {bundle() + "folder", "rb", false, ""},
    };
    for (const auto& c : cases) {
        unsigned long size = 12345;
        unsigned char* data = utils_.getFileData(c.name.c_str(), c.mode, &size);
        EXPECT_EQ(data != nullptr, c.hasBuffer) << c.name;
        EXPECT_EQ(size, c.bytes.size()) << c.name;
        if (data) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.bytes) << c.name;
            EXPECT_EQ(data[size], '\0') << c.name;
        }
        delete[] data;
    }
}

TEST_F(FileUtilsTest, FileDataNeverReadsFromTheWorkingDirectoryOrAPipe) {
    write(root_ + "stray.txt", "not a resource");
    ASSERT_EQ(mkfifo((root_ + "pipe").c_str(), 0600), 0);
    const fs::path saved = fs::current_path();
    fs::current_path(root_);
    unsigned long size = 1;
    unsigned char* stray = utils_.getFileData("stray.txt", "rb", &size);
    fs::current_path(saved);
    EXPECT_EQ(stray, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] stray;
    EXPECT_EQ(utils_.getFileData((root_ + "pipe").c_str(), "rb", &size), nullptr);
}

TEST_F(FileUtilsTest, FileDataWithoutSizeOrNameIsSafe) {
    write(bundle() + "f", "abc");
    unsigned char* data = utils_.getFileData("f", "rb", nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "abc");
    delete[] data;
    unsigned long size = 7;
    EXPECT_EQ(utils_.getFileData(nullptr, "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
