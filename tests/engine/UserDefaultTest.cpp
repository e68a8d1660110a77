/*
 * Checks that the key-value store written by CCUserDefault survives a flush and a read by a new
 * instance, including keys and values with newlines, NULs, markup, non-ASCII text and 100000
 * bytes. Each test works in a fresh temporary folder made in SetUp and removed in TearDown, so
 * stores never see each other's files. The damage cases expect each record to begin with a "<key
 * length> <value length>\n" line, and they cut or rewrite the file to check that reading stops at
 * the first bad record. A failed flush must leave the previous file in place, and the shared
 * instance must take its path from the writable folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CCFileUtils.h"
#include "platform/linux/CCFileUtilsIOS.h"
#include "support/user_default/CCUserDefault.h"

using cocos2d::CCFileUtils;
using cocos2d::CCFileUtilsIOS;
using cocos2d::CCUserDefault;
namespace fs = std::filesystem;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "userdefault-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern becomes the real folder name; writing
        // through &pattern[0] is needed because the call edits the string.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern + "/";
        file_ = folder_ + "UserDefault.dat";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string folder_;
    std::string file_;
};

const struct {
    const char* key;
    std::string value;
} kAwkward[] = {
    {"current-version-code", ""},
    {"downloaded-version-code", "1.0.7"},
    {"multi\nline key", "line one\nline two\n"},
    {"lengths", "3 4\n"},  // looks like a record header
    {"nul", std::string("a\0b\0", 4)},
    {"markup", "<key>&amp;\"'</key>"},
    {"utf-8 键", "更新失败，请检查网络设置！"},
    {"", "empty key"},
    {"long", std::string(100000, 'x') + "\r\n\t"},
};

TEST_F(UserDefaultTest, AwkwardValuesSurviveANewInstance) {
    {
        CCUserDefault store(file_);
        store.setStringForKey("overwritten", "first");
        for (const auto& c : kAwkward) {
            store.setStringForKey(c.key, c.value);
        }
        // A second set of the same key must replace the first value: the new instance finds only
        // "second".
        store.setStringForKey("overwritten", "second");
        // Read before the flush, so this value comes from the instance's memory rather than the
        // file.
        EXPECT_EQ(store.getStringForKey("multi\nline key"), "line one\nline two\n");
        ASSERT_TRUE(store.flush());
    }
    CCUserDefault reread(file_);
    for (const auto& c : kAwkward) {
        EXPECT_EQ(reread.getStringForKey(c.key, "default"), c.value) << c.key;
    }
    EXPECT_EQ(reread.getStringForKey("overwritten"), "second");
    EXPECT_EQ(reread.getStringForKey("never set", "fallback"), "fallback");
    // A null key gives the fallback instead of a lookup.
    EXPECT_EQ(reread.getStringForKey(nullptr, "fallback"), "fallback");
    // Only the store itself is left: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(UserDefaultTest, DamagedFileKeepsTheRecordsBeforeTheDamage) {
    {
        CCUserDefault store(file_);
        store.setStringForKey("a", "kept");
        store.setStringForKey("b", "value that will be cut");
        ASSERT_TRUE(store.flush());
    }
    const std::string full = [&] {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Key "b" is 1 byte and its value 22 bytes, so its record begins "1 22\n"; everything before
    // that point is the record of "a".
    const std::string firstRecordOnly = full.substr(0, full.find("1 22\n"));
    ASSERT_LT(firstRecordOnly.size(), full.size());
    const struct {
        const char* what;
        std::string contents;
        const char* a;
    } cases[] = {
        {"cut inside the second record", full.substr(0, full.size() - 5), "kept"},
        {"length beyond the end", firstRecordOnly + "1 999999\nbvalue\n", "kept"},
        {"lengths not numbers", firstRecordOnly + "one two\nbvalue\n", "kept"},
        {"not a store", "<?xml version=\"1.0\"?>", "default"},
        {"empty", "", "default"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the store file before a new instance reads it: "a" survives only
        // when its whole record comes before the damage, and "b" never does.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.contents;
        CCUserDefault reread(file_);
        EXPECT_EQ(reread.getStringForKey("a", "default"), c.a) << c.what;
        EXPECT_EQ(reread.getStringForKey("b", "default"), "default") << c.what;
    }
}

TEST_F(UserDefaultTest, FailedFlushLeavesTheOldFile) {
    {
        CCUserDefault store(file_);
        store.setStringForKey("k", "old");
        ASSERT_TRUE(store.flush());
    }
    CCUserDefault unwritable(folder_ + "missing/UserDefault.dat");
    unwritable.setStringForKey("k", "v");
    EXPECT_FALSE(unwritable.flush());
    EXPECT_FALSE(fs::exists(folder_ + "missing"));

    fs::create_directory(folder_ + "UserDefault.dat.blocked");
    // The target is a folder, so the flush gets as far as the final rename and fails there.
    CCUserDefault blocked(folder_ + "UserDefault.dat.blocked");  // rename onto a folder fails
    blocked.setStringForKey("k", "new");
    EXPECT_FALSE(blocked.flush());
    // Only UserDefault.dat and the blocked folder remain: neither failed flush left a temporary
    // file, and no "missing" folder was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
    EXPECT_EQ(CCUserDefault(file_).getStringForKey("k"), "old");
}

TEST_F(UserDefaultTest, SharedStoreLivesInTheWritableFolder) {
    auto* files = dynamic_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
    ASSERT_NE(files, nullptr);
    const std::string savedDocuments = files->getWritablePath();
    // The documents path is set only around the first sharedUserDefault call and restored right
    // after, so the store's path must be fixed when the store is made, since it still names
    // folder_ afterwards.
    files->setDocumentsPath(folder_);
    CCUserDefault* shared = CCUserDefault::sharedUserDefault();
    files->setDocumentsPath(savedDocuments);
    EXPECT_EQ(shared, CCUserDefault::sharedUserDefault());
    EXPECT_EQ(shared->getFilePath(), folder_ + "UserDefault.dat");
}

}  // namespace
