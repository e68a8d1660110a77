#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AssetsTestSupport.h"
#include "LinkRefusal.h"
#include "assets-manager/ArchiveUnpacker.h"
#ifdef ZELVO_FAILING_ALLOCATIONS
#include "FailingAllocations.h"
#endif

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
    // A failure takes back everything the archive brought, folders included.
    {"read error in the middle of an entry",
     {{"first.txt", "1"},
      {"d/e/", ""},
      {"broken.bin", kBrokenData, ZipEntry::kBrokenDeflate},
      {"after.txt", "2"}},
     false,
     {}},
    {"parent part", {{"ok.txt", "1"}, {"../evil.txt", "x"}, {"after.txt", "2"}}, false, {}},
    {"parent part further in", {{"ok.txt", "1"}, {"a/../../evil.txt", "x"}}, false, {}},
    {"leading slash", {{"ok.txt", "1"}, {"/abs/evil.txt", "x"}}, false, {}},
    {"backslash", {{"ok.txt", "1"}, {"a\\..\\..\\evil.txt", "x"}}, false, {}},
    {"empty name", {{"ok.txt", "1"}, {"", "x"}}, false, {}},
    {"name of 512 bytes", {{"ok.txt", "1"}, {longName(512), "x"}}, false, {}},
    {"name of 511 bytes", {{longName(511), "x"}}, true, {kX + "/", kX + "/" + kX + "/", longName(511)}},
    {"dot parts stay inside", {{"./a/./b..c", "1"}}, true, {"a/", "a/b..c"}},
    {"a file where a folder is", {{"a/b/", ""}, {"a/b", "x"}}, false, {}},
    {"a folder under a file", {{"a.txt", "1"}, {"a.txt/b/c.txt", "x"}}, false, {}},
    {"one name twice", {{"a.txt", "1"}, {"./a.txt", "2"}}, true, {"a.txt"}},
    {"the temporary name", {{"ok.txt", "1"}, {"a/.zelvo-unpacking", "x"}}, false, {}},
    {"the journal's name", {{"ok.txt", "1"}, {".zelvo-journal/files/ok.txt", "x"}}, false, {}},
    {"the journal's name after ./", {{"ok.txt", "1"}, {"./.zelvo-journal", "x"}}, false, {}},
    {"the journal's name further in", {{"ok.txt", "1"}, {"a/.zelvo-journal/x", "x"}}, false, {}},
    // A file system that ignores letter case, or drops trailing dots and spaces, takes these for the
    // reserved names.
    {"the temporary name in capitals", {{"ok.txt", "1"}, {"a/.ZELVO-UNPACKING", "x"}}, false, {}},
    {"the temporary name as a folder", {{"ok.txt", "1"}, {".Zelvo-Unpacking/x", "x"}}, false, {}},
    {"the journal's name in capitals", {{"ok.txt", "1"}, {".ZELVO-JOURNAL/changes", "x"}}, false, {}},
    {"the journal's name with a trailing dot", {{"ok.txt", "1"}, {".zelvo-journal./changes", "x"}}, false, {}},
    {"the temporary name with trailing spaces", {{"ok.txt", "1"}, {"a/.zelvo-unpacking  ", "x"}}, false, {}},
    // The root version file goes in last, and only when everything else did; others are ordinary files.
    {"version file held back",
     {{"version.zelvo", "1.1"},
      {"sub/version.zelvo", "s"},
      {"broken.bin", kBrokenData, ZipEntry::kBrokenDeflate}},
     false,
     {}},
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

    // A failed archive puts the link back, also one that leads nowhere.
    fs::remove(storage_ + "/a.txt");
    fs::create_symlink(documents_ + "nowhere", storage_ + "/a.txt");
    writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName, makeZip({{"a.txt", "new"}, {"../x", ""}}));
    EXPECT_FALSE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
    EXPECT_EQ(fs::read_symlink(storage_ + "/a.txt"), documents_ + "nowhere");
    EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-journal"));
}

// A storage folder holding the files of an earlier package, and the package that replaces some of them
// and adds others, whose large file cannot be written whole under kSizeLimit.
class EarlierPackageTest : public AssetsUncompressTest {
protected:
    static const rlim_t kSizeLimit = 60000;

    void SetUp() override {
        AssetsUncompressTest::SetUp();
        prepare();
    }
    void prepare() {
        fs::remove_all(storage_);
        fs::create_directories(storage_ + "/c");
        for (const auto& file : kOld)
            writeFile(storage_ + "/" + file.first, file.second);
        writePackage(makeZip({{"version.zelvo", "1.1"},
                              {"a.txt", "new a"},
                              {"n.txt", "new n"},
                              {"e/f/g.txt", "new g"},
                              {"big.bin", pattern(100000)},
                              {"c/d.txt", "new d"}}));
    }
    void writePackage(const std::string& archive) {
        writeFile(storage_ + "/" + AssetsManager::kTemporaryPackageName, archive);
    }
    bool uncompress() { return AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress(); }
    // As a full disk would: a write past `limit` bytes fails.
    bool uncompressWithin(rlim_t limit) {
        rlimit before;
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
        limitFileSize(limit);
        const bool ok = uncompress();
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, handler);
        return ok;
    }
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
    // The folder holds the earlier package and nothing else: no added file or folder, no journal.
    void expectOld() {
        EXPECT_EQ(files(), kOld);
        EXPECT_EQ(unpacked(),
                  (std::vector<std::string>{"a.txt", "big.bin", "c/", "c/d.txt", "version.zelvo"}));
    }
    // In a child process: the kernel ends it in the middle of the large file.
    void unpackUntilKilled() {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        limitFileSize(kSizeLimit);
        uncompress();
        _exit(0);
    }
    static void limitFileSize(rlim_t bytes) {
        const rlimit limit = {bytes, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    const std::map<std::string, std::string> kOld = {
        {"version.zelvo", "1.0"}, {"a.txt", "old a"}, {"big.bin", "old big"}, {"c/d.txt", "old d"}};
    const std::map<std::string, std::string> kNew = {{"version.zelvo", "1.1"},     {"a.txt", "new a"},
                                                     {"n.txt", "new n"},           {"e/f/g.txt", "new g"},
                                                     {"big.bin", pattern(100000)}, {"c/d.txt", "new d"}};
};

// Once where the journal keeps old files by a second link, once on a file system that refuses links
// (exFAT), where it keeps copies.
class AssetsReplaceTest : public EarlierPackageTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            refused_.emplace();
        EarlierPackageTest::SetUp();
    }

private:
    std::optional<LinksRefused> refused_;
};

INSTANTIATE_TEST_SUITE_P(Links, AssetsReplaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "refused" : "kept";
                         });

// A file system that refuses links.
class AssetsCopyTest : public EarlierPackageTest {
private:
    LinksRefused refused_;
};

// The disk fills (here: the file-size limit) while a file is written, or while the journal records a
// change; either way the archive fails and takes back what it had changed.
TEST_P(AssetsReplaceTest, AnUnpackingThatCannotWriteLeavesTheFolderAsItWas) {
    std::vector<ZipEntry> emptyFiles;
    for (int i = 0; i < 20; ++i)
        emptyFiles.push_back({"empty/e" + std::to_string(i), ""});
    emptyFiles.push_back({"a.txt", ""});
    const struct {
        const char* name;
        std::string archive;  // empty: the one of SetUp
        rlim_t limit;
    } cases[] = {
        {"a file", "", kSizeLimit},
        // Empty files need no room; the list of added names outgrows the limit in the middle of a record.
        {"a record", makeZip(emptyFiles), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.archive.empty())
            writePackage(c.archive);
        EXPECT_FALSE(uncompressWithin(c.limit));
        expectOld();
    }
}

// A run killed in the middle leaves every file old or new and its journal. The next start, or the next
// unpacking, undoes it, also when an undo was itself cut short or the journal's last record is.
TEST_P(AssetsReplaceTest, ARunKilledMidwayIsUndoneBeforeTheFolderIsUsedAgain) {
    const std::string journal = storage_ + "/.zelvo-journal/";
    const struct {
        const char* name;
        std::function<void()> tamper;
        bool byUnpacking;  // else at the start
    } cases[] = {
        {"at the start", [] {}, false},
        {"by the next unpacking, which then completes", [] {}, true},
        {"an undo cut short",
         [&] {
             fs::rename(journal + "files/a.txt", storage_ + "/a.txt");
             fs::remove(storage_ + "/n.txt");
         },
         false},
        {"a record cut short", [&] { std::ofstream(journal + "changes", std::ios::app) << "fc/d.txt"; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        EXPECT_EXIT(unpackUntilKilled(), testing::KilledBySignal(SIGXFSZ), "");
        std::map<std::string, std::string> found = files();
        EXPECT_EQ(found["a.txt"], "new a");
        EXPECT_EQ(found["n.txt"], "new n");
        EXPECT_EQ(found["e/f/g.txt"], "new g");
        EXPECT_EQ(found["c/d.txt"], "old d");
        EXPECT_EQ(found["version.zelvo"], "1.0");
        EXPECT_EQ(found[".zelvo-journal/files/a.txt"], "old a");
        EXPECT_EQ(found[".zelvo-unpacking"].size(), static_cast<size_t>(kSizeLimit));

        c.tamper();
        if (c.byUnpacking) {
            ASSERT_TRUE(uncompress());
            EXPECT_EQ(files(), kNew);
            EXPECT_FALSE(fs::exists(journal));
            continue;
        }
        cocos2d::extension::recoverInterruptedUnpack(storage_ + "/");
        expectOld();
    }
}

// What a failed unpacking puts back is each old file as it was: its content and mode, a link as a link.
// Without the bad entry the same package replaces them all.
TEST_P(AssetsReplaceTest, AFailedUnpackingPutsBackEachFileAsItWas) {
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    const fs::perms executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(storage_ + "/a.txt", readOnly);
    fs::permissions(storage_ + "/c/d.txt", executable);
    fs::create_symlink(documents_ + "nowhere", storage_ + "/link");
    std::vector<ZipEntry> entries = {
        {"link", "new link"}, {"a.txt", "new a"}, {"c/d.txt", "new d"}, {"../x", ""}};
    writePackage(makeZip(entries));
    EXPECT_FALSE(uncompress());
    EXPECT_EQ(files(), kOld);
    EXPECT_EQ(fs::status(storage_ + "/a.txt").permissions(), readOnly);
    EXPECT_EQ(fs::status(storage_ + "/c/d.txt").permissions(), executable);
    EXPECT_EQ(fs::read_symlink(storage_ + "/link"), documents_ + "nowhere");
    EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-journal"));

    entries.pop_back();
    writePackage(makeZip(entries));
    ASSERT_TRUE(uncompress());
    std::map<std::string, std::string> updated = kOld;
    updated["a.txt"] = "new a";
    updated["c/d.txt"] = "new d";
    updated["link"] = "new link";
    EXPECT_EQ(files(), updated);
    EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-journal"));
}

#ifdef ZELVO_FAILING_ALLOCATIONS
// Out of memory at any one allocation of an unpacking never leaves the call nor a temporary name. The
// folder then holds the new package or the old one exactly: at once, or, when the undo ran out itself,
// once the next start has undone what the journal kept.
TEST_P(AssetsReplaceTest, OutOfMemoryAtAnyAllocationLeavesOneWholeVersion) {
    const std::string folder = storage_ + "/";
    const std::string archive = folder + AssetsManager::kTemporaryPackageName;
    size_t allocations = 0;
    {
        FailingNthAllocation none(0);
        ASSERT_TRUE(cocos2d::extension::unpackArchive(archive, folder));
        allocations = none.made();
    }
    for (size_t nth = 1; nth <= allocations; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        prepare();
        bool ok = false;
        {
            FailingNthAllocation failing(nth);
            ok = cocos2d::extension::unpackArchive(archive, folder);
        }
        for (const auto& e : fs::recursive_directory_iterator(storage_))
            EXPECT_NE(e.path().filename(), ".zelvo-unpacking");
        cocos2d::extension::recoverInterruptedUnpack(folder);
        if (ok) {
            EXPECT_EQ(files(), kNew);
        } else {
            expectOld();
        }
        EXPECT_FALSE(fs::exists(folder + ".zelvo-journal"));
    }
}
#endif

// A temporary name left as a second link to an old file, as when the removal after a swap failed, is
// never written through: the old file stays whole whether the unpacking fails or not.
TEST_P(AssetsReplaceTest, ATemporaryNameLeftBehindIsNeverWrittenThrough) {
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
        bool ok;
    } cases[] = {
        {"the unpacking fails", {{"a.txt", "new a"}, {"../x", ""}}, false},
        {"the unpacking succeeds", {{"n.txt", "new n"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        writePackage(makeZip(c.entries));
        // linkat, which the refusal of link() leaves alone.
        ASSERT_EQ(linkat(AT_FDCWD, (storage_ + "/a.txt").c_str(), AT_FDCWD,
                         (storage_ + "/.zelvo-unpacking").c_str(), 0),
                  0);
        EXPECT_EQ(uncompress(), c.ok);
        EXPECT_EQ(readFile(storage_ + "/a.txt"), "old a");
        EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-unpacking"));
    }
}

// The old large file outgrows the file-size limit while it is copied: a copy cut short, by a failed write
// or by the kill, is never put back, and the old file stays as it was.
TEST_F(AssetsCopyTest, ACopyCutShortIsNeverPutBack) {
    const struct {
        const char* name;
        bool killed;
        bool byUnpacking;  // else at the start
    } cases[] = {
        {"no room: the unpacking fails", false, false},
        {"killed, undone at the start", true, false},
        {"killed, undone by the next unpacking, which then completes", true, true},
    };
    std::map<std::string, std::string> old = kOld;
    old["big.bin"] = pattern(100000);
    std::map<std::string, std::string> updated = old;
    updated["a.txt"] = "new a";
    updated["big.bin"] = "new big";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        writeFile(storage_ + "/big.bin", old["big.bin"]);
        writePackage(makeZip({{"a.txt", "new a"}, {"big.bin", "new big"}}));
        if (!c.killed) {
            EXPECT_FALSE(uncompressWithin(kSizeLimit));
            EXPECT_EQ(files(), old);
            EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-journal"));
            continue;
        }
        EXPECT_EXIT(unpackUntilKilled(), testing::KilledBySignal(SIGXFSZ), "");
        std::map<std::string, std::string> found = files();
        EXPECT_EQ(found["a.txt"], "new a");
        EXPECT_EQ(found["big.bin"], old["big.bin"]);
        EXPECT_EQ(found[".zelvo-journal/files/a.txt"], "old a");
        EXPECT_EQ(found.count(".zelvo-journal/files/big.bin"), 0u);
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [](const auto& file) { return file.second == pattern(kSizeLimit); }),
                  1);

        if (c.byUnpacking) {
            ASSERT_TRUE(uncompress());
            EXPECT_EQ(files(), updated);
        } else {
            cocos2d::extension::recoverInterruptedUnpack(storage_ + "/");
            EXPECT_EQ(files(), old);
        }
        EXPECT_FALSE(fs::exists(storage_ + "/.zelvo-journal"));
    }
}

TEST_F(AssetsUncompressTest, WhatIsNotAnArchiveFails) {
    EXPECT_FALSE(unpack("<html><body>404 Not Found</body></html>"));
    fs::remove(storage_ + "/" + AssetsManager::kTemporaryPackageName);
    EXPECT_FALSE(AssetsManager(nullptr, nullptr, storage_.c_str()).uncompress());
}

}  // namespace
}  // namespace assets_test
