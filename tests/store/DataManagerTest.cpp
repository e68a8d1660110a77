#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataManager.h"
#include "StoreTestSupport.h"
#include "md5.h"

namespace {

using Names = std::vector<std::string>;

std::string upper(std::string text) {
    for (char& ch : text) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return text;
}

std::string userFileName(int a, int b, int c) {
    return upper(md5("HERO_DATA_" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(c)));
}

void expectThrows(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "nothing thrown, expected " << message;
    } catch (const CppSQLite3Exception& e) {
        EXPECT_STREQ(e.errorMessage(), message.c_str());
    }
}

// What the call printed to standard output.
std::string printedBy(const std::function<void()>& call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

class DataManagerTest : public testing::Test {
protected:
    void SetUp() override {
        makeDatabase(folders_.bundle("data_2_3.zelvo"),
                     "CREATE TABLE bag(item TEXT, n INTEGER); INSERT INTO bag VALUES ('sword', 1);", true);
    }

    std::string userFile(int a, int b, int c) const { return folders_.documents(userFileName(a, b, c)); }

    StoreFolders folders_;
    DataManager store_;
};

TEST_F(DataManagerTest, BeforeInitAnswersWithoutTouchingAnyFile) {
    std::string text = "unset";
    int changed = -1;
    EXPECT_EQ(printedBy([&] {
                  text = store_.query("SELECT * FROM bag");
                  changed = store_.queryUpdate("DELETE FROM bag");
              }),
              "Data Not InitedData Not Inited");
    EXPECT_EQ(text, "[]");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(folderListing(folders_.documents()), Names{});
}

TEST_F(DataManagerTest, SeedIsCopiedOnlyWhileTheFileIsMissing) {
    EXPECT_EQ(printedBy([&] { store_.init(1, 2, 3); }), "Copy DB File:" + folders_.bundle("data_2_3.zelvo"));
    EXPECT_EQ(store_.query("SELECT item, n FROM bag"), R"([{"item":"sword","n":1}])");
    EXPECT_EQ(store_.queryUpdate("INSERT INTO bag VALUES ('shield', 2)"), 1);

    // The same numbers again, in this run and in the next one: the file is kept, the seed not read.
    EXPECT_EQ(printedBy([&] { store_.init(1, 2, 3); }), "");
    EXPECT_EQ(store_.query("SELECT count(*) AS n FROM bag"), R"([{"n":2}])");
    DataManager nextRun;
    EXPECT_EQ(printedBy([&] { nextRun.init(1, 2, 3); }), "");
    EXPECT_EQ(nextRun.query("SELECT count(*) AS n FROM bag"), R"([{"n":2}])");

    // Another a: another file, seeded from the same resource.
    EXPECT_EQ(printedBy([&] { store_.init(9, 2, 3); }), "Copy DB File:" + folders_.bundle("data_2_3.zelvo"));
    EXPECT_EQ(store_.query("SELECT count(*) AS n FROM bag"), R"([{"n":1}])");
    EXPECT_EQ(folderListing(folders_.documents()).size(), 2u);
}

TEST_F(DataManagerTest, FileNameIsTheUppercaseDigestOfTheNumbers) {
    // The MD5 of "HERO_DATA_<a>_<b>_<c>", upper-cased, worked out apart from the code.
    const struct {
        int a, b, c;
        const char* name;
    } cases[] = {
        {1, 2, 3, "48BCB0DABEFFF6D135DBF84F6035A34E"},
        {-1, -2, -3, "09FF0D2B6CEA0CF25E4DE0CE71144445"},
        {0, 0, 0, "CCF3310EF9A813CC1C976FAD9592B69D"},
        {INT_MIN, INT_MIN, INT_MIN, "A8BB6079B4AA22FC39326AD248C55DC4"},  // 45 characters of name text
        {INT_MAX, -7, INT_MAX, "FD4FE741D441521FE4783930277846BF"},
    };
    Names expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        const std::string name = c.name;
        const std::string seed = "data_" + std::to_string(c.b) + "_" + std::to_string(c.c) + ".zelvo";
        const std::string printed = printedBy([&] { store_.init(c.a, c.b, c.c); });
        EXPECT_TRUE(printed == "Copy DB File:" + seed || printed == "Copy DB File:" + folders_.bundle(seed))
            << printed;
        EXPECT_TRUE(std::filesystem::is_regular_file(folders_.documents(name)));
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderListing(folders_.documents()), expected);
}

TEST_F(DataManagerTest, SeedInTmpdirWinsOverTheResource) {
    makeDatabase(folders_.tmpdir("data_2_3.zelvo"),
                 "CREATE TABLE bag(item TEXT); INSERT INTO bag VALUES ('new');", true);
    EXPECT_EQ(printedBy([&] { store_.init(1, 2, 3); }), "Copy DB File:" + folders_.tmpdir("data_2_3.zelvo"));
    EXPECT_EQ(store_.query("SELECT item FROM bag"), R"([{"item":"new"}])");
}

TEST_F(DataManagerTest, EveryUserFileIsEncryptedWithTheOneUserKey) {
    const std::string key = DataManager::userKey();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // A seed made by any SQLCipher client with the key alone.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(folders_.bundle("data_5_6.zelvo").c_str(), &raw), SQLITE_OK);
        sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
        EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE bag(item); INSERT INTO bag VALUES ('raw')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const struct {
        int a, b, c;
        const char* item;
    } cases[] = {{1, 2, 3, "sword"}, {-4, 2, 3, "sword"}, {7, 5, 6, "raw"}, {8, 5, 6, "raw"}};
    for (const auto& c : cases) {
        store_.init(c.a, c.b, c.c);
        EXPECT_EQ(DataManager::userKey(), key);
        EXPECT_EQ(store_.queryUpdate("INSERT INTO bag(item) VALUES ('added')"), 1);
        EXPECT_EQ(rawColumn(userFile(c.a, c.b, c.c), key, "SELECT item FROM bag"), (Names{c.item, "added"}));
        EXPECT_EQ(rawColumn(userFile(c.a, c.b, c.c), "another key", "SELECT item FROM bag"),
                  Names{"<failed>"});
    }
}

TEST_F(DataManagerTest, FailedInitLeavesTheStateItFound) {
    // No Documents folder: the per-user file cannot be made.
    std::filesystem::remove_all(folders_.documents());
    EXPECT_EQ(printedBy([&] {
                  expectThrows([&] { store_.init(1, 2, 3); }, "CPPSQLITE_ERROR[1000]: Database not open");
              }),
              "Copy DB File:" + folders_.bundle("data_2_3.zelvo") + "Copy Data File Failed");
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(store_.query("SELECT * FROM bag"), "[]"); }), "Data Not Inited");

    std::filesystem::create_directories(folders_.documents());
    store_.init(1, 2, 3);
    EXPECT_EQ(store_.query("SELECT item FROM bag"), R"([{"item":"sword"}])");

    // Once initialised, a failed init leaves an unopened database behind until an init succeeds.
    std::filesystem::remove_all(folders_.documents());
    expectThrows([&] { store_.init(4, 2, 3); }, "CPPSQLITE_ERROR[1000]: Database not open");
    expectThrows([&] { store_.query("SELECT item FROM bag"); }, "CPPSQLITE_ERROR[1000]: Database not open");
    expectThrows([&] { store_.queryUpdate("DELETE FROM bag"); }, "CPPSQLITE_ERROR[1000]: Database not open");
    std::filesystem::create_directories(folders_.documents());
    store_.init(4, 2, 3);
    EXPECT_EQ(store_.query("SELECT item FROM bag"), R"([{"item":"sword"}])");
}

TEST_F(DataManagerTest, InitRemovesItsLeftoverTemporaryCopiesUnlessACopyHoldsThem) {
    const std::string name = userFileName(1, 2, 3);
    const std::string other = userFileName(4, 2, 3);
    for (const std::string& file : {name + ".a1B2c3", name + ".Held00", other + ".a1B2c3"}) {
        writeFile(folders_.documents(file), "torn");
    }
    const int held = open(folders_.documents(name + ".Held00").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    printedBy([&] { store_.init(1, 2, 3); });
    close(held);
    EXPECT_EQ(folderListing(folders_.documents()), (Names{name, name + ".Held00", other + ".a1B2c3"}));
    EXPECT_EQ(store_.query("SELECT item FROM bag"), R"([{"item":"sword"}])");
}

TEST_F(DataManagerTest, MissingSeedGivesAnEmptyDatabase) {
    EXPECT_EQ(printedBy([&] { store_.init(1, 8, 9); }), "Copy DB File:data_8_9.zelvo");
    EXPECT_EQ(fileBytes(userFile(1, 8, 9)), "");
    expectThrows([&] { store_.query("SELECT * FROM bag"); }, "SQLITE_ERROR[1]: ");
    expectThrows([&] { store_.queryUpdate("DELETE FROM bag"); }, "SQLITE_ERROR[1]: no such table: bag");
    EXPECT_EQ(store_.queryUpdate("CREATE TABLE bag(item); INSERT INTO bag VALUES (NULL)"), 1);
    EXPECT_EQ(store_.query("SELECT item FROM bag"), R"([{"item":null}])");
}

TEST_F(DataManagerTest, WritesTheSameQueryTextAsTheShippedStore) {
    store_.init(1, 2, 3);
    store_.queryUpdate("UPDATE bag SET item = 'a\"b\\c' || char(10) || 'd', n = 2.5");
    EXPECT_EQ(store_.query("SELECT item, n FROM bag"), R"([{"item":"a\"b\\c\nd","n":"2.5"}])");
}

}  // namespace
