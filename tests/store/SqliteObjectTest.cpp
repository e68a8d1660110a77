/*
 * Tests the script object `sqlite`: its three fixed functions, their argument checks, the
 * conversion of the database number to an integer, SQL failures thrown as text, change counts,
 * UTF-8 round trips and a per-user database that outlasts a reset and a reload. SetUpTestSuite
 * makes one StoreFolders and three databases in the bundle once for the whole suite. The tests
 * evaluate script through outcome, which the expectations show as "ok:<result>" or
 * "threw:<message>". The tests share the same stores, so each one removes the rows it adds, and
 * later counts such as three heroes stay right. storesUsed_ lets the first test know whether any
 * store has been built yet.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "StoreTestSupport.h"
#include "script/ScriptApi.h"

namespace {

// The script object reaches the process's one store of each kind; every test of this suite shares one
// bundle and Documents folder with them.
class SqliteObjectTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        useCallback(jsb_register_socket);
        folders_ = new StoreFolders();
        // Database 1 reads this file. Row 1 holds a double quote inside its name, and row 3 holds
        // the non-ASCII name that TextsTravelAsUtf8BothWays reads back.
        makeDatabase(
            folders_->bundle("game_enc.db"),
            "CREATE TABLE hero(id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO hero VALUES (1, 'a\"b'), (2, 'x'), (3, '\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80');");
        makeDatabase(folders_->bundle("config_enc.db"),
                     "CREATE TABLE setting(k, v); INSERT INTO setting VALUES ('volume', 0.5);");
        // Made with perUser set, so it is encrypted with the per-user key. Number 2 only reaches
        // it after initData(1, 2, 3).
        makeDatabase(folders_->bundle("data_2_3.zelvo"),
                     "CREATE TABLE bag(item); INSERT INTO bag VALUES ('sword');", true);
    }
    static void TearDownTestSuite() {
        delete folders_;
        folders_ = nullptr;
    }
    // Set after every test, pass or fail, so only the first test that runs in a process sees
    // false.
    void TearDown() override { storesUsed_ = true; }

    // The outcome of the expression and what it printed.
    static std::string outcomeAndOutput(const std::string& expression, std::string* output) {
        // Capture must begin before the script runs and end after it. The output pointer must not
        // be null.
        testing::internal::CaptureStdout();
        std::string result = outcome(expression);
        *output = testing::internal::GetCapturedStdout();
        return result;
    }

    // Static, because one set of folders must live across every test object of the suite until
    // TearDownTestSuite.
    static StoreFolders* folders_;
    static bool storesUsed_;
};

StoreFolders* SqliteObjectTest::folders_ = nullptr;
bool SqliteObjectTest::storesUsed_ = false;

// First in the suite: whether a store exists can be seen only before any test has used one.
TEST_F(SqliteObjectTest, StoresAreBuiltAtFirstUseAndAFailedBuildIsNotKept) {
    // In one gtest run with all the tests, an earlier test has already built stores, so the checks
    // below would not hold.
    if (storesUsed_) {
        GTEST_SKIP() << "needs a process in which no store has been used yet (ctest runs each test alone)";
    }
    std::string output;
    // Numbers 4 and 0 name no store. They give null and print nothing, and the empty Documents
    // listing shows that no store was built for them.
    EXPECT_EQ(outcomeAndOutput("sqlite.query(4, 'SELECT 1')", &output), "ok:null");
    EXPECT_EQ(output, "");
    EXPECT_EQ(outcomeAndOutput("sqlite.update(0, 'DELETE FROM hero')", &output), "ok:null");
    EXPECT_EQ(output, "");
    EXPECT_TRUE(folderListing(folders_->documents()).empty());

    // Before initData, number 2 prints "Data Not Inited" and answers with an empty list for a
    // query and 0 for an update.
    EXPECT_EQ(outcomeAndOutput("sqlite.query(2, 'SELECT * FROM bag')", &output), "ok:[]");
    EXPECT_EQ(output, "Data Not Inited");
    EXPECT_EQ(outcome("sqlite.update(2, 'DELETE FROM bag')"), "ok:0");

    // Without a writable folder neither store can be built; nothing of a failed build is kept.
    std::filesystem::remove_all(folders_->documents());
    // Building store 1 needs a copy into Documents, so the wrapper's copy error is thrown.
    // initData then finds no open database, while number 2 still answers without throwing.
    EXPECT_EQ(outcome("sqlite.query(1, 'SELECT 1 AS x')"),
              "threw:CPPSQLITE_ERROR[1000]: cannot copy game_enc.db: No such file or directory");
    EXPECT_EQ(outcome("sqlite.initData(1, 2, 3)"), "threw:CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ(outcome("sqlite.query(2, 'SELECT * FROM bag')"), "ok:[]");

    // With the folder back, the next call builds the stores afresh, so the same calls now succeed.
    std::filesystem::create_directories(folders_->documents());
    EXPECT_EQ(outcome("sqlite.query(1, 'SELECT name FROM hero WHERE id = 2')"), R"(ok:[{"name":"x"}])");
    EXPECT_EQ(outcome("sqlite.initData(1, 2, 3)"), "ok:null");
    EXPECT_EQ(outcome("sqlite.query(2, 'SELECT * FROM bag')"), R"(ok:[{"item":"sword"}])");
}

// The order, arity and attributes are fixed: the functions are enumerable but cannot be written or
// redefined.
TEST_F(SqliteObjectTest, DefinesThreeFixedFunctions) {
    EXPECT_EQ(evalToString("Object.keys(sqlite).map(function (name) {"
                           "  var d = Object.getOwnPropertyDescriptor(sqlite, name);"
                           "  return [name, sqlite[name].length, d.enumerable, d.writable, d.configurable];"
                           "}).join(' ')"),
              "query,2,true,false,false update,2,true,false,false initData,3,true,false,false");
}

// Too few and too many arguments both throw the same text and print exactly one error line.
TEST_F(SqliteObjectTest, ArgumentCountMustBeExact) {
    const char* calls[] = {
        "sqlite.query(1)",       "sqlite.query(1, 'SELECT 1', 2)", "sqlite.update()",
        "sqlite.initData(1, 2)", "sqlite.initData(1, 2, 3, 4)",
    };
    for (const char* call : calls) {
        std::string output;
        EXPECT_EQ(outcomeAndOutput(call, &output), "threw:Invalid number of arguments") << call;
        EXPECT_EQ(errorLineCount(output), 1) << output;
    }
}

// By the expectations, '1' and 1.7 reach store 1 and 3.9 reaches store 3, so the number is
// truncated. NaN, a non-numeric string or an object in any numeric slot throws. The REAL 0.5 comes
// back as the string "0.5", while count(*) comes back as a number.
TEST_F(SqliteObjectTest, DatabaseNumberIsConvertedToAnInteger) {
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"sqlite.query('1', 'SELECT name FROM hero WHERE id = 2')", R"(ok:[{"name":"x"}])"},
        {"sqlite.query(1.7, 'SELECT name FROM hero WHERE id = 2')", R"(ok:[{"name":"x"}])"},
        {"sqlite.query(3, 'SELECT k, v FROM setting')", R"(ok:[{"k":"volume","v":"0.5"}])"},
        {"sqlite.query(3.9, 'SELECT count(*) AS n FROM setting')", R"(ok:[{"n":1}])"},
        {"sqlite.update('1', 'UPDATE hero SET name = name')", "ok:3"},
        {"sqlite.update(-1, 'DELETE FROM hero')", "ok:null"},
        {"sqlite.query(NaN, 'SELECT 1')", "threw:Error processing arguments"},
        {"sqlite.update('one', 'DELETE FROM hero')", "threw:Error processing arguments"},
        {"sqlite.initData(1, 2, {})", "threw:Error processing arguments"},
        {"sqlite.query(1, 'SELECT count(*) AS n FROM hero')", R"(ok:[{"n":3}])"},
    };
    // The last case checks that the update to number -1 deleted nothing, so hero still holds its
    // three rows.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.expression), c.result) << c.expression;
    }
}

// By the expectations, a failed query throws "SQLITE_ERROR[1]: " with no text after it, while a
// failed update carries SQLite's message. Format characters in a table name come through
// unchanged.
TEST_F(SqliteObjectTest, SqlFailuresThrowTheWrapperMessageAsText) {
    const struct {
        const char* expression;
        const char* result;
        const char* native;
    } cases[] = {
        {"sqlite.query(1, 'SELECT * FROM nope')", "threw:SQLITE_ERROR[1]: ", "JSB_sqliteQuery"},
        {"sqlite.update(1, 'DELETE FROM nope')", "threw:SQLITE_ERROR[1]: no such table: nope",
         "JSB_sqliteUpdate"},
        {"sqlite.update(3, 'DELETE FROM \"%s%n%d\"')", "threw:SQLITE_ERROR[1]: no such table: %s%n%d",
         "JSB_sqliteUpdate"},
        {"sqlite.query(3, 'SELEC 1')", "threw:SQLITE_ERROR[1]: ", "JSB_sqliteQuery"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(outcomeAndOutput(c.expression, &output), c.result) << c.expression;
        // The printed report names the native function that failed.
        EXPECT_NE(output.find(std::string("Function: ") + c.native), std::string::npos) << output;
        EXPECT_EQ(errorLineCount(output), 1) << output;
        // The engine and the stores carry on.
        EXPECT_EQ(outcome("sqlite.query(1, 'SELECT id FROM hero WHERE id = 1')"), R"(ok:[{"id":1}])");
    }
}

// Two INSERTs in one text give 2, the two rows of the last statement, not the three rows added in
// all. The DELETE then removes all three.
TEST_F(SqliteObjectTest, UpdateGivesTheChangeCountOfTheWholeText) {
    EXPECT_EQ(outcome("sqlite.update(1, \"INSERT INTO hero(name) VALUES ('p'); INSERT INTO hero(name) VALUES "
                      "('q'), ('r')\")"),
              "ok:2");
    EXPECT_EQ(outcome("sqlite.update(1, \"DELETE FROM hero WHERE name IN ('p', 'q', 'r')\")"), "ok:3");
    EXPECT_EQ(outcome("sqlite.update(1, \"UPDATE hero SET name = 'x' WHERE id = 99\")"), "ok:0");
}

TEST_F(SqliteObjectTest, TextsTravelAsUtf8BothWays) {
    // A value stored as UTF-8 comes back as the same characters, and the result is JSON the script reads.
    EXPECT_EQ(evalToString("var row = JSON.parse(sqlite.query(1, 'SELECT name FROM hero WHERE id = 3'))[0];"
                           "row.name === '\\u00e9\\u6f22\\ud83d\\ude00' && row.name.length === 4"),
              "true");
    // The double quote in the name survives the JSON result and JSON.parse.
    EXPECT_EQ(evalToString("JSON.parse(sqlite.query(1, 'SELECT name FROM hero WHERE id = 1'))[0].name"),
              "a\"b");
    // The script string holds escapes, and the stored value must come back equal to the same
    // script literal.
    EXPECT_EQ(outcome("sqlite.update(1, \"INSERT INTO hero VALUES (50, '\\u00fc\\u4e16\\\\\\n')\")"), "ok:1");
    EXPECT_EQ(evalToString("JSON.parse(sqlite.query(1, 'SELECT name FROM hero WHERE id = 50'))[0].name === "
                           "'\\u00fc\\u4e16\\\\\\n'"),
              "true");
    // Removes row 50 so other tests still see exactly three heroes.
    EXPECT_EQ(outcome("sqlite.update(1, 'DELETE FROM hero WHERE id = 50')"), "ok:1");
}

// initData converts '1' and 3.5 the same way as database numbers and opens the per-user database
// that was made in setup.
TEST_F(SqliteObjectTest, PerUserDatabaseSurvivesAResetAndAReload) {
    EXPECT_EQ(outcome("sqlite.initData('1', 2, 3.5)"), "ok:null");
    // The first pass tests a reset and the second a reload. Each pass adds one item and removes it
    // again, so bag holds only 'sword' when the pass starts.
    for (const bool reload : {false, true}) {
        EXPECT_EQ(outcome("sqlite.update(2, \"INSERT INTO bag VALUES ('\\u76fe')\")"), "ok:1");
        if (reload) {
            // The reload runs while a director drives the fast clock, and one frame is run after
            // it. The director is purged when the block ends, before the query below.
            DirectorFrames director;
            testCore()->reload();
            director.frame();
        } else {
            testCore()->reset();
        }
        EXPECT_EQ(evalToString("JSON.parse(sqlite.query(2, 'SELECT item FROM bag ORDER BY rowid')).map("
                               "function (r) { return r.item; }).join() === 'sword,\\u76fe'"),
                  "true")
            << reload;
        EXPECT_EQ(outcome("sqlite.update(2, \"DELETE FROM bag WHERE item <> 'sword'\")"), "ok:1");
    }
}

}  // namespace
