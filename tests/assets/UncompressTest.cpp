#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AssetsTestSupport.h"

namespace fs = std::filesystem;

namespace assets_test {
namespace {

size_t openDescriptors() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Entries of `length` bytes in total, in folders of 200 bytes at most.
std::string longName(size_t length) {
    std::string name;
    while (length - name.size() > 201)
        name += std::string(200, 'x') + "/";
    return name + std::string(length - name.size(), 'y');
}

std::string pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return data;
}

class AssetsUncompressTest : public AssetsTest {
protected:
    // Unpacks `archive` into an emptied storage folder.
    bool unpack(const std::string& archive) {
        fs::remove_all(storage_);
        fs::create_directories(storage_);
        writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName, archive);
        return AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress();
    }
    // Everything under the storage folder but the package, as relative paths; folders end in "/".
    std::vector<std::string> unpacked() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(storage_)) {
            const std::string path = fs::relative(e.path(), storage_).string();
            if (path != AssetsManager::kTemporaryPackageName)
                out.push_back(path + (e.is_directory() ? "/" : ""));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct UnpackCase {
    const char* name;
    std::vector<ZipEntry> entries;
    bool ok;
    std::vector<std::string> tree;  // what the storage folder holds afterwards, sorted
};

const std::string kBrokenData = pattern(40000);
const std::string kX(200, 'x');

const UnpackCase kCases[] = {
    {"nested file", {{"a/b/c.txt", "abc"}}, true, {"a/", "a/b/", "a/b/c.txt"}},
    {"folder entry", {{"a/", ""}}, true, {"a/"}},
    {"empty archive", {}, true, {}},
    {"read error in the middle of an entry",
     {{"first.txt", "1"}, {"broken.bin", kBrokenData, ZipEntry::kBrokenDeflate}, {"after.txt", "2"}},
     false,
     {"first.txt"}},
    {"parent part", {{"ok.txt", "1"}, {"../evil.txt", "x"}, {"after.txt", "2"}}, false, {"ok.txt"}},
    {"parent part further in", {{"ok.txt", "1"}, {"a/../../evil.txt", "x"}}, false, {"ok.txt"}},
    {"leading slash", {{"ok.txt", "1"}, {"/abs/evil.txt", "x"}}, false, {"ok.txt"}},
    {"backslash", {{"ok.txt", "1"}, {"a\\..\\..\\evil.txt", "x"}}, false, {"ok.txt"}},
    {"empty name", {{"ok.txt", "1"}, {"", "x"}}, false, {"ok.txt"}},
    {"name of 512 bytes", {{"ok.txt", "1"}, {longName(512), "x"}}, false, {"ok.txt"}},
    {"name of 511 bytes", {{longName(511), "x"}}, true, {kX + "/", kX + "/" + kX + "/", longName(511)}},
    {"dot parts stay inside", {{"./a/./b..c", "1"}}, true, {"a/", "a/b..c"}},
    {"a file where a folder is", {{"a/b/", ""}, {"a/b", "x"}}, false, {"a/", "a/b/"}},
    {"the temporary name", {{"ok.txt", "1"}, {"a/.zelvo-unpacking", "x"}}, false, {"ok.txt"}},
    // The root version file goes in last, and only when everything else did; others are ordinary files.
    {"version file held back",
     {{"version.zelvo", "1.1"},
      {"sub/version.zelvo", "s"},
      {"broken.bin", kBrokenData, ZipEntry::kBrokenDeflate}},
     false,
     {"sub/", "sub/version.zelvo"}},
    {"version file spelt with ./", {{"./version.zelvo", "1.1"}, {"../evil.txt", "x"}}, false, {}},
    {"version file put in place",
     {{"version.zelvo", "1.1"}, {"a.txt", "1"}},
     true,
     {"a.txt", "version.zelvo"}},
};

TEST_F(AssetsUncompressTest, UnpacksSafeEntriesAndStopsAtTheFirstBadOne) {
    for (const UnpackCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string archive = makeZip(c.entries);
        const size_t descriptors = openDescriptors();
        EXPECT_EQ(unpack(archive), c.ok);
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(unpacked(), c.tree);
        EXPECT_FALSE(fs::exists(documents_ + "evil.txt"));
    }
}

TEST_F(AssetsUncompressTest, WrittenContentMatchesTheEntries) {
    ASSERT_TRUE(
        unpack(makeZip({{"a/b/c.txt", pattern(100000)}, {"link", "/etc/passwd", ZipEntry::kSymlink}})));
    EXPECT_EQ(readFile(storage_ + "/a/b/c.txt"), pattern(100000));
    EXPECT_FALSE(fs::is_symlink(storage_ + "/link"));
    EXPECT_EQ(readFile(storage_ + "/link"), "/etc/passwd");
    EXPECT_EQ(fs::status(storage_ + "/a/b").permissions(), fs::perms::all);

    // A link in the way is replaced, its target never written through.
    const std::string outside = documents_ + "outside.txt";
    writeFile(outside, "kept");
    fs::remove_all(storage_);
    fs::create_directories(storage_);
    fs::create_symlink(outside, storage_ + "/a.txt");
    writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName, makeZip({{"a.txt", "new"}}));
    ASSERT_TRUE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
    EXPECT_FALSE(fs::is_symlink(storage_ + "/a.txt"));
    EXPECT_EQ(readFile(storage_ + "/a.txt"), "new");
    EXPECT_EQ(readFile(outside), "kept");
}

// A storage folder holding the files of an earlier package, and the package that replaces them, whose
// large file cannot be written whole under kSizeLimit.
class AssetsReplaceTest : public AssetsUncompressTest {
protected:
    static const rlim_t kSizeLimit = 60000;

    void SetUp() override {
        AssetsUncompressTest::SetUp();
        fs::create_directories(storage_ + "/c");
        for (const auto& file : kOld)
            writeFile(storage_ + "/" + file.first, file.second);
        writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName,
                  makeZip({{"version.zelvo", "1.1"},
                           {"a.txt", "new a"},
                           {"big.bin", pattern(100000)},
                           {"c/d.txt", "new d"}}));
    }
    bool uncompress() { return AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress(); }
    // Every file by relative path, the package and the folders left out.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(storage_)) {
            const std::string path = fs::relative(e.path(), storage_).string();
            if (e.is_regular_file() && path != AssetsManager::kTemporaryPackageName)
                out[path] = readFile(e.path().string());
        }
        return out;
    }
    // In a child process: the kernel ends it in the middle of the large file.
    void unpackUntilKilled() {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        limitFileSize();
        uncompress();
        _exit(0);
    }
    static void limitFileSize() {
        const rlimit limit = {kSizeLimit, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    const std::map<std::string, std::string> kOld = {
        {"version.zelvo", "1.0"}, {"a.txt", "old a"}, {"big.bin", "old big"}, {"c/d.txt", "old d"}};
    const std::map<std::string, std::string> kNew = {
        {"version.zelvo", "1.1"}, {"a.txt", "new a"}, {"big.bin", pattern(100000)}, {"c/d.txt", "new d"}};
};

TEST_F(AssetsReplaceTest, AWriteThatFailsMidwayLeavesEveryFileOldOrNewAndTheVersionOld) {
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    limitFileSize();
    const bool ok = uncompress();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);

    EXPECT_FALSE(ok);
    std::map<std::string, std::string> expected = kOld;
    expected["a.txt"] = "new a";
    EXPECT_EQ(files(), expected);
}

TEST_F(AssetsReplaceTest, ARunKilledMidwayLeavesEveryFileOldOrNewAndTheNextRunSweepsAndCompletes) {
    EXPECT_EXIT(unpackUntilKilled(), testing::KilledBySignal(SIGXFSZ), "");
    std::map<std::string, std::string> expected = kOld;
    expected["a.txt"] = "new a";
    std::map<std::string, std::string> found = files();
    ASSERT_EQ(found.count(".zelvo-unpacking"), 1u);
    EXPECT_EQ(found[".zelvo-unpacking"].size(), static_cast<size_t>(kSizeLimit));
    found.erase(".zelvo-unpacking");
    EXPECT_EQ(found, expected);

    // A leftover elsewhere goes too; the package is then unpacked whole.
    writeFile(storage_ + "/c/.zelvo-unpacking", "left");
    ASSERT_TRUE(uncompress());
    EXPECT_EQ(files(), kNew);
}

TEST_F(AssetsUncompressTest, WhatIsNotAnArchiveFails) {
    EXPECT_FALSE(unpack("<html><body>404 Not Found</body></html>"));
    fs::remove(storage_ + "/" + AssetsManager::kTemporaryPackageName);
    EXPECT_FALSE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
}

}  // namespace
}  // namespace assets_test
