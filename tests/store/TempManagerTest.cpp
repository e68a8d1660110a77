/*
 * Tests TempManager, which copies the bundled databases into Documents and answers queries on the
 * copies. The copy rule puts a replacement in Documents/tmpdir first, then an existing working
 * copy, then the bundled resource. Each test gets a new StoreFolders, with game_enc.db and
 * config_enc.db made in the bundle by SetUp. Interrupted runs and full disks are imitated with
 * runInChild, whose child ends without cleanup and can have a file-size limit. The tests also
 * cover the sweep of leftover temporary copies, change counts, errors passed as
 * CppSQLite3Exception, and isFileExist.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FileCopy.h"
#include "StoreTestSupport.h"
#include "TempManager.h"

namespace {

using Names = std::vector<std::string>;

// Passes only when call throws CppSQLite3Exception with exactly this message. Any other exception
// type is not caught here and fails the test.
void expectThrows(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "nothing thrown, expected " << message;
    } catch (const CppSQLite3Exception& e) {
        EXPECT_STREQ(e.errorMessage(), message.c_str());
    }
}

class TempManagerTest : public testing::Test {
protected:
    // folders_ is built before SetUp runs, so the bundle paths already point into this test's own
    // folder.
    void SetUp() override {
        makeDatabase(folders_.bundle("game_enc.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('resource');");
        makeDatabase(folders_.bundle("config_enc.db"), "CREATE TABLE c(v); INSERT INTO c VALUES ('config');");
    }

    StoreFolders folders_;
};

TEST_F(TempManagerTest, CopyRuleTakesReplacementThenWorkingCopyThenResource) {
    makeDatabase(folders_.bundle("working.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('working');");
    makeDatabase(folders_.bundle("replacement.db"),
                 "CREATE TABLE t(v); INSERT INTO t VALUES ('replacement');");
    // The bytes are taken before the loop, because each case deletes the bundled file and writes
    // it again.
    const std::string resource = fileBytes(folders_.bundle("game_enc.db"));
    const std::string working = fileBytes(folders_.bundle("working.db"));
    const std::string replacement = fileBytes(folders_.bundle("replacement.db"));

    // kUnreadable is made as a directory at the replacement's path.
    enum Replacement { kNone, kReadable, kEmpty, kUnreadable };
    const struct {
        const char* what;
        bool resource;
        bool working;
        Replacement replacement;
        bool wrote;
        const std::string& result;
    } cases[] = {
        {"resource only", true, false, kNone, true, resource},
        {"working copy kept, resource not read again", true, true, kNone, false, working},
        {"replacement over working copy", true, true, kReadable, true, replacement},
        {"replacement without working copy or resource", false, false, kReadable, true, replacement},
        {"empty replacement empties the working copy", true, true, kEmpty, true, ""},
        {"unreadable replacement counts as absent", true, false, kUnreadable, true, resource},
        {"unreadable replacement leaves the working copy", true, true, kUnreadable, false, working},
        {"nothing at all gives an empty working copy", false, false, kNone, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no replacement, working copy or resource, then adds only the ones
        // it names.
        std::filesystem::remove_all(folders_.tmpdir());
        std::filesystem::remove(folders_.documents("game_enc.db"));
        std::filesystem::remove(folders_.bundle("game_enc.db"));
        if (c.resource) {
            writeFile(folders_.bundle("game_enc.db"), resource);
        }
        if (c.working) {
            writeFile(folders_.documents("game_enc.db"), working);
        }
        if (c.replacement == kReadable || c.replacement == kEmpty) {
            writeFile(folders_.tmpdir("game_enc.db"), c.replacement == kEmpty ? "" : replacement);
        } else if (c.replacement == kUnreadable) {
            std::filesystem::create_directories(folders_.tmpdir("game_enc.db"));
        }

        // wrote is true whenever the working copy was written, including as an empty file.
        EXPECT_EQ(TempManager::copyToWritablePath("game_enc.db"), c.wrote);
        EXPECT_EQ(fileBytes(folders_.documents("game_enc.db")), c.result);
        // The replacement is still there after the copy, so it was copied rather than moved.
        if (c.replacement == kReadable) {
            EXPECT_EQ(fileBytes(folders_.tmpdir("game_enc.db")), replacement);
        }
        // Copies go through a temporary file that is renamed: nothing else is left behind.
        Names listing = folderListing(folders_.documents());
        // tmpdir holds the replacement and is dropped from the listing. Only the working copy may
        // be left.
        listing.erase(std::remove(listing.begin(), listing.end(), "tmpdir"), listing.end());
        EXPECT_EQ(listing, Names{"game_enc.db"});
    }
}

// The replacement is applied again at each build, so the row added in run 0 is gone in run 1.
TEST_F(TempManagerTest, ReplacementCopyWinsInEveryRun) {
    makeDatabase(folders_.tmpdir("game_enc.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('replacement');");
    for (int run = 0; run < 2; ++run) {
        TempManager store;
        EXPECT_EQ(store.query("SELECT v FROM t"), R"([{"v":"replacement"}])") << "run " << run;
        EXPECT_EQ(store.queryUpdate("INSERT INTO t VALUES ('added')"), 1);
        EXPECT_EQ(store.queryConfig("SELECT v FROM c"), R"([{"v":"config"}])");
    }
}

TEST_F(TempManagerTest, WorkingCopyKeepsUpdatesFromRunToRun) {
    {
        TempManager store;
        EXPECT_EQ(store.queryUpdate("INSERT INTO t VALUES ('added')"), 1);
        EXPECT_EQ(store.queryUpdateConfig("UPDATE c SET v = 'changed'"), 1);
    }
    // A newer resource is not read while a working copy exists.
    std::filesystem::remove(folders_.bundle("game_enc.db"));
    makeDatabase(folders_.bundle("game_enc.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('newer');");

    TempManager store;
    // Only the rows of the first run come back, not 'newer', so the working copy was used.
    EXPECT_EQ(store.query("SELECT v FROM t ORDER BY rowid"), R"([{"v":"resource"},{"v":"added"}])");
    EXPECT_EQ(store.queryConfig("SELECT v FROM c"), R"([{"v":"changed"}])");
}

// For each case, a build must fail with the given message and leave nothing behind. After mending,
// a new store must see the untouched resource and config.
TEST_F(TempManagerTest, FailedBuildKeepsNothingAndTheNextBuildSucceeds) {
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        const char* message;
    } cases[] = {
        {"no writable folder", [&] { std::filesystem::remove_all(folders_.documents()); },
         [&] { std::filesystem::create_directories(folders_.documents()); },
         "CPPSQLITE_ERROR[1000]: cannot copy game_enc.db: No such file or directory"},
        {"config working copy cannot be opened",
         [&] {
             std::filesystem::remove(folders_.documents("config_enc.db"));
             // A directory where the config working copy belongs cannot be opened as a database.
             std::filesystem::create_directories(folders_.documents("config_enc.db"));
         },
         [&] { std::filesystem::remove(folders_.documents("config_enc.db")); },
         "SQLITE_CANTOPEN[14]: unable to open database file"},
        {"replacement cannot take the working copy's place",
         [&] {
             writeFile(folders_.tmpdir("game_enc.db"), fileBytes(folders_.bundle("game_enc.db")));
             std::filesystem::remove(folders_.documents("game_enc.db"));
             // A file inside makes game_enc.db a non-empty directory, so the replacement cannot be
             // renamed over it.
             writeFile(folders_.documents("game_enc.db/inside"), "");
         },
         [&] {
             std::filesystem::remove_all(folders_.documents("game_enc.db"));
             std::filesystem::remove_all(folders_.tmpdir());
         },
         "CPPSQLITE_ERROR[1000]: cannot copy game_enc.db: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        expectThrows([] { TempManager store; }, c.message);
        c.mendIt();
        TempManager store;
        EXPECT_EQ(store.query("SELECT v FROM t"), R"([{"v":"resource"}])");
        EXPECT_EQ(store.queryConfig("SELECT v FROM c"), R"([{"v":"config"}])");
    }
}

// The answer of a store built now to sql, or the message of its failure.
std::string newStoreQuery(const char* sql) {
    try {
        TempManager store;
        return store.query(sql);
    } catch (const CppSQLite3Exception& e) {
        return e.errorMessage();
    }
}

// A table t of that many rows, each on a good part of a page.
std::string tableOfRows(int rows) {
    // Each row holds hex(randomblob(200)), which is 400 characters. So 300 rows take up many
    // pages, and the killed run has journal pages to leave behind.
    return "CREATE TABLE t(v); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rows) + ") INSERT INTO t SELECT hex(randomblob(200)) FROM n;";
}

// A killed child leaves a hot journal or a WAL beside the old working copy, and then a 100-row
// replacement arrives. Both runs must count 100, so the leftover file is never applied to the
// replacement.
TEST_F(TempManagerTest, ReplacementNeverMeetsTheOldWorkingCopysJournal) {
    const struct {
        const char* what;
        const char* interrupted;  // left unfinished on the working copy by a killed run
        const char* leftover;
    } cases[] = {
        {"hot rollback journal", "PRAGMA cache_size = 2; BEGIN; UPDATE t SET v = 'changed';", "-journal"},
        {"write-ahead log", "PRAGMA journal_mode = WAL; UPDATE t SET v = 'logged';", "-wal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folders_.documents());
        makeDatabase(folders_.documents("game_enc.db"), tableOfRows(300));
        ASSERT_EQ(runInChild([&] {
                      auto* db = new CppSQLite3DB;  // never closed: the run is killed
                      db->open(folders_.documents("game_enc.db").c_str());
                      db->execDML(c.interrupted);
                      return std::string("killed");
                  }),
                  "killed");
        ASSERT_NE(fileBytes(folders_.documents(std::string("game_enc.db") + c.leftover)), "<missing>");
        makeDatabase(folders_.tmpdir("game_enc.db"), tableOfRows(100));

        // Run 1 opens the working copy that run 0 left, so it checks that state as well.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(newStoreQuery("SELECT count(*) AS n FROM t"), R"([{"n":100}])") << "run " << run;
        }
    }
}

TEST_F(TempManagerTest, FailedCopyLeavesNoEmptyWorkingCopyAndTheNextBuildCopiesAgain) {
    // 16 KiB per file in the child. Each 40000-byte zeroblob makes the resource and the
    // replacement larger than this, so copying them fails with "File too large", while the small
    // working copy and config still fit.
    const size_t kRoom = 16 * 1024;
    const std::string padding = "; CREATE TABLE pad(x); INSERT INTO pad VALUES (zeroblob(40000));";
    std::filesystem::remove(folders_.bundle("game_enc.db"));
    makeDatabase(folders_.bundle("game_enc.db"),
                 "CREATE TABLE t(v); INSERT INTO t VALUES ('resource')" + padding);
    makeDatabase(folders_.bundle("replacement.db"),
                 "CREATE TABLE t(v); INSERT INTO t VALUES ('replacement')" + padding);
    makeDatabase(folders_.bundle("working.db"), "CREATE TABLE t(v); INSERT INTO t VALUES ('working');");
    const std::string full = "CPPSQLITE_ERROR[1000]: cannot copy game_enc.db: File too large";

    const struct {
        const char* what;
        bool working;
        bool replacement;
        std::string whenFull;
        std::string afterwards;
    } cases[] = {
        {"resource", false, false, full, R"([{"v":"resource"}])"},
        {"replacement without working copy", false, true, full, R"([{"v":"replacement"}])"},
        {"replacement over a working copy", true, true, R"([{"v":"working"}])", R"([{"v":"replacement"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folders_.documents());
        std::filesystem::create_directories(folders_.documents());
        if (c.working) {
            writeFile(folders_.documents("game_enc.db"), fileBytes(folders_.bundle("working.db")));
        }
        if (c.replacement) {
            writeFile(folders_.tmpdir("game_enc.db"), fileBytes(folders_.bundle("replacement.db")));
        }
        // The limit applies only in the child. The parent's later build below has no limit and
        // must copy again.
        EXPECT_EQ(runInChild([] { return newStoreQuery("SELECT v FROM t"); }, kRoom), c.whenFull);
        Names listing = folderListing(folders_.documents());
        listing.erase(std::remove(listing.begin(), listing.end(), "tmpdir"), listing.end());
        // Without a working copy nothing at all is left, not even an empty game_enc.db. With one,
        // both files remain.
        EXPECT_EQ(listing, (c.working ? Names{"config_enc.db", "game_enc.db"} : Names{}));
        EXPECT_EQ(newStoreQuery("SELECT v FROM t"), c.afterwards);
    }
}

TEST_F(TempManagerTest, LeftoverTemporaryCopiesGoUnlessACopyHoldsThem) {
    // By the expected listing, the two store names followed by a dot and six letters or digits are
    // removed. A '-' instead of the dot, the suffix "keep", another base name, a FIFO and a file
    // under flock are all kept.
    for (const char* name : {"game_enc.db.a1B2c3", "config_enc.db.Zy9X8w", "game_enc.db.Held00",
                             "game_enc.db.keep", "game_enc.db-a1B2c3", "jsb.sqlite.a1B2c3"}) {
        writeFile(folders_.documents(name), "torn");
    }
    ASSERT_EQ(mkfifo(folders_.documents("game_enc.db.Fifo00").c_str(), 0600), 0);
    const int held = open(folders_.documents("game_enc.db.Held00").c_str(), O_RDONLY);
    // An exclusive flock is held while the store is built, and this locked leftover must survive
    // the sweep.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    { TempManager store; }
    close(held);
    EXPECT_EQ(folderListing(folders_.documents()),
              (Names{"config_enc.db", "game_enc.db", "game_enc.db-a1B2c3", "game_enc.db.Fifo00", "game_enc.db.Held00",
                     "game_enc.db.keep", "jsb.sqlite.a1B2c3"}));
}

TEST_F(TempManagerTest, AnotherProcesssSweepNeverTakesACopyUnderWay) {
    // Large enough that the sweep below meets the copy while it is being written.
    const std::string replacement(16 << 20, 'r');
    writeFile(folders_.tmpdir("game_enc.db"), replacement);
    std::atomic<bool> copying{true};
    // The sweep runs in this process while the child copies, so the child's lock is the only thing
    // that shields the temporary file.
    std::thread sweeper([&] {
        while (copying) {
            removeLeftoverCopies(folders_.documents("game_enc.db"));
        }
    });
    const std::string outcome = runInChild([] {
        try {
            return std::string(TempManager::copyToWritablePath("game_enc.db") ? "copied" : "kept");
        } catch (const CppSQLite3Exception& e) {
            return std::string(e.errorMessage());
        }
    });
    copying = false;
    sweeper.join();
    EXPECT_EQ(outcome, "copied");
    // EXPECT_TRUE on a comparison avoids printing 16 MiB when the check fails.
    EXPECT_TRUE(fileBytes(folders_.documents("game_enc.db")) == replacement);
}

TEST_F(TempManagerTest, UpdateGivesSQLiteChangeCount) {
    TempManager store;
    EXPECT_EQ(store.queryUpdate("UPDATE t SET v = 'x' WHERE v = 'none'"), 0);
    // 2 is the count of the last INSERT, not 3.
    EXPECT_EQ(store.queryUpdate("INSERT INTO t VALUES ('a'); INSERT INTO t VALUES ('b'), ('c');"), 2);
    // Statements other than INSERT, UPDATE and DELETE leave the previous count.
    EXPECT_EQ(store.queryUpdate("UPDATE t SET v = 'y'; CREATE TABLE u(x);"), 4);
    EXPECT_EQ(store.queryUpdateConfig("DELETE FROM c"), 1);
}

TEST_F(TempManagerTest, FailuresPassAsTheWrapperExceptionAndTheStoreStaysUsable) {
    TempManager store;
    // A failed query expects nothing after "SQLITE_ERROR[1]: ", while a failed update carries
    // SQLite's text.
    expectThrows([&] { store.query("SELECT * FROM nope"); }, "SQLITE_ERROR[1]: ");
    expectThrows([&] { store.queryUpdate("DELETE FROM nope"); }, "SQLITE_ERROR[1]: no such table: nope");
    expectThrows([&] { store.queryConfig("SELECT * FROM t"); }, "SQLITE_ERROR[1]: ");
    expectThrows([&] { store.queryUpdateConfig("DELETE FROM t"); }, "SQLITE_ERROR[1]: no such table: t");
    EXPECT_EQ(store.query("SELECT v FROM t"), R"([{"v":"resource"}])");
    EXPECT_EQ(store.queryConfig("SELECT v FROM c"), R"([{"v":"config"}])");
}

TEST_F(TempManagerTest, MissingResourceGivesAnEmptyDatabase) {
    std::filesystem::remove(folders_.bundle("game_enc.db"));
    TempManager store;
    // A missing resource still gives an empty working-copy file, so a query then finds no table.
    EXPECT_EQ(fileBytes(folders_.documents("game_enc.db")), "");
    expectThrows([&] { store.query("SELECT v FROM t"); }, "SQLITE_ERROR[1]: ");
}

TEST_F(TempManagerTest, IsFileExistAsksTheWritableFolder) {
    writeFile(folders_.documents("here.db"), "x");
    EXPECT_TRUE(isFileExist("here.db"));
    EXPECT_FALSE(isFileExist("game_enc.db"));  // only in the bundle
    EXPECT_FALSE(isFileExist(nullptr));
}

}  // namespace
