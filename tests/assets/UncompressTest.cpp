#include <algorithm>
#include <filesystem>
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
     {"broken.bin", "first.txt"}},
    {"parent part", {{"ok.txt", "1"}, {"../evil.txt", "x"}, {"after.txt", "2"}}, false, {"ok.txt"}},
    {"parent part further in", {{"ok.txt", "1"}, {"a/../../evil.txt", "x"}}, false, {"ok.txt"}},
    {"leading slash", {{"ok.txt", "1"}, {"/abs/evil.txt", "x"}}, false, {"ok.txt"}},
    {"backslash", {{"ok.txt", "1"}, {"a\\..\\..\\evil.txt", "x"}}, false, {"ok.txt"}},
    {"empty name", {{"ok.txt", "1"}, {"", "x"}}, false, {"ok.txt"}},
    {"name of 512 bytes", {{"ok.txt", "1"}, {longName(512), "x"}}, false, {"ok.txt"}},
    {"name of 511 bytes", {{longName(511), "x"}}, true, {kX + "/", kX + "/" + kX + "/", longName(511)}},
    {"dot parts stay inside", {{"./a/./b..c", "1"}}, true, {"a/", "a/b..c"}},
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

    // Entries written before a read error stay; the broken one holds what inflated before it.
    ASSERT_FALSE(
        unpack(makeZip({{"first.txt", "1"}, {"broken.bin", kBrokenData, ZipEntry::kBrokenDeflate}})));
    EXPECT_EQ(readFile(storage_ + "/first.txt"), "1");
    const std::string partial = readFile(storage_ + "/broken.bin");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), kBrokenData.size());
    EXPECT_EQ(partial, kBrokenData.substr(0, partial.size()));
}

TEST_F(AssetsUncompressTest, ATargetThatCannotBeWrittenFailsTheUnpacking) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string archive = makeZip({{"full.bin", pattern(100000)}});
    fs::remove_all(storage_);
    fs::create_directories(storage_);
    writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName, archive);
    fs::create_symlink("/dev/full", storage_ + "/full.bin");
    EXPECT_FALSE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
}

TEST_F(AssetsUncompressTest, WhatIsNotAnArchiveFails) {
    EXPECT_FALSE(unpack("<html><body>404 Not Found</body></html>"));
    fs::remove(storage_ + "/" + AssetsManager::kTemporaryPackageName);
    EXPECT_FALSE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
}

}  // namespace
}  // namespace assets_test
