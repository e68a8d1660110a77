#include "CppSQLite3.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

const char kKey[] = "Hq4TzR8mLw2NcV6xPb9KsD3fGj7YtA5eUo1WnM0rQi8ZkC4vXp2BgS6hJd9E";

// Runs the call and checks that it throws the wrapper's exception with exactly this code and message.
void expectThrows(const std::function<void()>& call, int code, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "nothing thrown, expected " << message;
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), code);
        ASSERT_NE(e.errorMessage(), nullptr);
        EXPECT_EQ(std::string(e.errorMessage()), message);
    }
}

// A connection of SQLite's own, bypassing the wrapper; key null means none.
sqlite3* rawOpen(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (key) {
        sqlite3_key(db, key, static_cast<int>(strlen(key)));
    }
    return db;
}

// The single integer that the text returns, or -1 when the text fails.
int rawScalar(sqlite3* db, const char* sql) {
    int value = -1;
    auto keep = [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = atoi(values[0]);
        return 0;
    };
    return sqlite3_exec(db, sql, keep, &value, nullptr) == SQLITE_OK ? value : -1;
}

class CppSQLite3Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cppsqlite3-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return dir_ + "/" + name; }

    // A database of the wrapper holding t(id INTEGER PRIMARY KEY, v) with the rows (1,10), (2,20), (3,30).
    void openWithRows(CppSQLite3DB& db) {
        db.open(path("rows.db").c_str());
        db.execDML(
            "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 10), (2, 20), (3, 30);");
    }

    int count(CppSQLite3DB& db, const char* sql) {
        CppSQLite3Query q = db.execQuery(sql);
        return atoi(q.fieldValue(0));
    }

    std::string dir_;
};

TEST(CppSQLite3ExceptionTest, NamesEveryCode) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "SQLITE_OK"},        {1, "SQLITE_ERROR"},     {2, "SQLITE_INTERNAL"},  {3, "SQLITE_PERM"},
        {4, "SQLITE_ABORT"},     {5, "SQLITE_BUSY"},      {6, "SQLITE_LOCKED"},    {7, "SQLITE_NOMEM"},
        {8, "SQLITE_READONLY"},  {9, "SQLITE_INTERRUPT"}, {10, "SQLITE_IOERR"},    {11, "SQLITE_CORRUPT"},
        {12, "SQLITE_NOTFOUND"}, {13, "SQLITE_FULL"},     {14, "SQLITE_CANTOPEN"}, {15, "SQLITE_PROTOCOL"},
        {16, "SQLITE_EMPTY"},    {17, "SQLITE_SCHEMA"},   {18, "SQLITE_TOOBIG"},   {19, "SQLITE_CONSTRAINT"},
        {20, "SQLITE_MISMATCH"}, {21, "SQLITE_MISUSE"},   {22, "SQLITE_NOLFS"},    {23, "SQLITE_AUTH"},
        {24, "SQLITE_FORMAT"},   {25, "SQLITE_RANGE"},    {26, "UNKNOWN_ERROR"},   {27, "UNKNOWN_ERROR"},
        {99, "UNKNOWN_ERROR"},   {100, "SQLITE_ROW"},     {101, "SQLITE_DONE"},    {102, "UNKNOWN_ERROR"},
        {266, "UNKNOWN_ERROR"},  {-1, "UNKNOWN_ERROR"},   {999, "UNKNOWN_ERROR"},  {1000, "CPPSQLITE_ERROR"},
        {1001, "UNKNOWN_ERROR"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(c.code), c.name) << c.code;
    }
}

TEST(CppSQLite3ExceptionTest, MessageTakesTheDetailAsText) {
    const struct {
        int code;
        const char* detail;
        const char* message;
    } cases[] = {
        {1, "near \"x\": syntax error", "SQLITE_ERROR[1]: near \"x\": syntax error"},
        {1000, "Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
        {26, "", "UNKNOWN_ERROR[26]: "},
        {19, nullptr, "SQLITE_CONSTRAINT[19]: "},
        {1, "no such table: %s%d%n", "SQLITE_ERROR[1]: no such table: %s%d%n"},
    };
    for (const auto& c : cases) {
        CppSQLite3Exception e(c.code, c.detail);
        EXPECT_EQ(e.errorCode(), c.code);
        EXPECT_STREQ(e.errorMessage(), c.message);
    }
}

TEST(CppSQLite3ExceptionTest, OwnsItsMessageAndFreesAGivenDetail) {
    // The sanitizer build reports a detail that is not freed, or a message freed twice.
    CppSQLite3Exception* original = new CppSQLite3Exception(5, sqlite3_mprintf("locked %s", "%d"), true);
    CppSQLite3Exception copy(*original);
    delete original;
    EXPECT_EQ(copy.errorCode(), 5);
    EXPECT_STREQ(copy.errorMessage(), "SQLITE_BUSY[5]: locked %d");
}

TEST_F(CppSQLite3Test, OpenCreatesAMissingFile) {
    std::string file = path("new.db");
    CppSQLite3DB db;
    db.open(file.c_str());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(db.execDML("CREATE TABLE a(x)"), 0);
}

TEST_F(CppSQLite3Test, OpenInAMissingFolderThrowsCantOpen) {
    CppSQLite3DB db;
    std::string file = path("missing/new.db");
    expectThrows([&] { db.open(file.c_str()); }, 14, "SQLITE_CANTOPEN[14]: unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    // The connection of the failed open is still held: statements fail with SQLite's own error.
    expectThrows([&] { db.execDML("CREATE TABLE a(x)"); }, 21, "SQLITE_MISUSE[21]: ");
    expectThrows([&] { db.execQuery("SELECT 1"); }, 21, "SQLITE_MISUSE[21]: ");
}

TEST_F(CppSQLite3Test, OpeningAgainReplacesTheConnection) {
    CppSQLite3DB db;
    EXPECT_THROW(db.open(path("missing/a.db").c_str()), CppSQLite3Exception);
    db.open(path("a.db").c_str());
    db.execDML("CREATE TABLE a(x)");
    db.open(path("b.db").c_str());
    db.execDML("CREATE TABLE b(x)");
    EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'b'"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'a'"), 0);
}

TEST_F(CppSQLite3Test, EveryOperationNeedsAnOpenDatabase) {
    CppSQLite3DB db;
    const std::function<void()> calls[] = {
        [&] { db.compile("SELECT 1"); },
        [&] { db.execDML("CREATE TABLE a(x)"); },
        [&] { db.execQuery("SELECT 1"); },
    };
    for (const auto& call : calls) {
        expectThrows(call, 1000, "CPPSQLITE_ERROR[1000]: Database not open");
    }
}

TEST_F(CppSQLite3Test, WritesAFileEncryptedWithTheDatabaseKey) {
    std::string file = path("enc.db");
    {
        CppSQLite3DB db;
        db.open(file.c_str());
        db.execDML("CREATE TABLE a(x); INSERT INTO a VALUES (42);");
    }

    char header[16] = {};
    std::ifstream(file, std::ios::binary).read(header, sizeof(header));
    EXPECT_NE(std::string(header, sizeof(header)), std::string("SQLite format 3\0", 16));

    sqlite3* plain = rawOpen(file, nullptr);
    EXPECT_EQ(rawScalar(plain, "SELECT x FROM a"), -1);
    sqlite3_close(plain);

    // Any SQLCipher client with the passphrase and default settings reads it.
    sqlite3* keyed = rawOpen(file, kKey);
    EXPECT_EQ(rawScalar(keyed, "SELECT x FROM a"), 42);
    sqlite3_close(keyed);

    CppSQLite3DB again;
    again.open(file.c_str());
    EXPECT_EQ(count(again, "SELECT x FROM a"), 42);
}

TEST_F(CppSQLite3Test, FileOfAnotherKeyFailsOnTheFirstStatement) {
    std::string file = path("other.db");
    sqlite3* raw = rawOpen(file, "another key");
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE a(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    CppSQLite3DB forDML;
    forDML.open(file.c_str());
    expectThrows([&] { forDML.execDML("SELECT * FROM a"); }, 26,
                 "UNKNOWN_ERROR[26]: file is encrypted or is not a database");

    CppSQLite3DB forQuery;
    forQuery.open(file.c_str());
    expectThrows([&] { forQuery.execQuery("SELECT * FROM a"); }, 26, "UNKNOWN_ERROR[26]: ");
}

TEST_F(CppSQLite3Test, FailingStatementsThrowSQLitesCode) {
    enum Call { kCompile, kDML, kQuery };
    const struct {
        Call call;
        const char* sql;
        int code;
        const char* message;
    } cases[] = {
        // A text that does not compile carries no detail.
        {kCompile, "SELEC 1", 1, "SQLITE_ERROR[1]: "},
        {kQuery, "SELEC 1", 1, "SQLITE_ERROR[1]: "},
        {kQuery, "SELECT * FROM nosuch", 1, "SQLITE_ERROR[1]: "},
        {kDML, "SELEC 1", 1, "SQLITE_ERROR[1]: near \"SELEC\": syntax error"},
        {kDML, "SELECT * FROM [%s%d]", 1, "SQLITE_ERROR[1]: no such table: %s%d"},
        // The first step fails with a generic error; the finalize names the constraint.
        {kQuery, "INSERT INTO t VALUES (1, 0)", 19, "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id"},
        {kDML, "INSERT INTO t VALUES (1, 0)", 19, "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id"},
        {kQuery, "SELECT abs(-9223372036854775807 - 1)", 1, "SQLITE_ERROR[1]: integer overflow"},
    };
    CppSQLite3DB db;
    openWithRows(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        expectThrows(
            [&] {
                switch (c.call) {
                    case kCompile:
                        db.compile(c.sql);
                        break;
                    case kDML:
                        db.execDML(c.sql);
                        break;
                    case kQuery:
                        db.execQuery(c.sql);
                        break;
                }
            },
            c.code, c.message);
    }
    // Nothing of the failed statements was left behind.
    EXPECT_EQ(count(db, "SELECT count(*) FROM t"), 3);
}

TEST_F(CppSQLite3Test, ExecDMLRunsEveryStatementAndCountsTheLastChange) {
    CppSQLite3DB db;
    openWithRows(db);
    EXPECT_EQ(db.execDML("INSERT INTO t VALUES (4, 40); DELETE FROM t WHERE id > 2;"), 2);
    // A statement that changes no rows leaves the count of the one before.
    EXPECT_EQ(db.execDML("UPDATE t SET v = v + 1; CREATE TABLE u(x);"), 2);
    EXPECT_EQ(db.execDML("INSERT INTO u VALUES (1), (2), (3); UPDATE u SET x = 0; CREATE TABLE w(x);"), 3);
    EXPECT_EQ(count(db, "SELECT sum(v) FROM t"), 32);
}

TEST_F(CppSQLite3Test, ExecDMLKeepsTheChangeBeforeAFailingStatement) {
    CppSQLite3DB db;
    openWithRows(db);
    expectThrows([&] { db.execDML("INSERT INTO t VALUES (4, 40); INSERT INTO nosuch VALUES (1);"); }, 1,
                 "SQLITE_ERROR[1]: no such table: nosuch");
    EXPECT_EQ(count(db, "SELECT count(*) FROM t WHERE id = 4"), 1);
}

TEST_F(CppSQLite3Test, FailedTextRollsBackOnlyTheTransactionItOpenedItself) {
    const struct {
        const char* what;
        const char* before;  // an earlier call of the same run, if any
        const char* failing;
        const char* after;  // a later call of the same run
        const char* keptRows;
    } cases[] = {
        {"its own BEGIN", nullptr,
         "BEGIN; INSERT INTO t VALUES (4, 'a'); INSERT INTO nosuch VALUES (1); COMMIT;",
         "INSERT INTO t VALUES (5, 'b')", "5"},
        {"its own outermost savepoint", nullptr,
         "SAVEPOINT s; INSERT INTO t VALUES (4, 'a'); INSERT INTO nosuch VALUES (1); RELEASE s;",
         "INSERT INTO t VALUES (5, 'b')", "5"},
        {"a transaction of an earlier call stays open", "BEGIN",
         "INSERT INTO t VALUES (4, 'a'); INSERT INTO nosuch VALUES (1);",
         "INSERT INTO t VALUES (5, 'b'); COMMIT;", "4,5"},
        {"no transaction keeps the change before the failure", nullptr,
         "INSERT INTO t VALUES (4, 'a'); INSERT INTO nosuch VALUES (1);", "INSERT INTO t VALUES (5, 'b')",
         "4,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("rows.db"));
        {
            CppSQLite3DB db;
            openWithRows(db);
            if (c.before) {
                db.execDML(c.before);
            }
            expectThrows([&] { db.execDML(c.failing); }, 1, "SQLITE_ERROR[1]: no such table: nosuch");
            db.execDML(c.after);
        }
        CppSQLite3DB nextRun;
        nextRun.open(path("rows.db").c_str());
        CppSQLite3Query q = nextRun.execQuery("SELECT group_concat(id) FROM t WHERE id > 3");
        EXPECT_STREQ(q.fieldValue(0), c.keptRows);
    }
}

TEST_F(CppSQLite3Test, ExecQueryRunsOnlyTheFirstStatement) {
    CppSQLite3DB db;
    openWithRows(db);
    {
        CppSQLite3Query q = db.execQuery("SELECT count(*) FROM t; DELETE FROM t;");
        EXPECT_STREQ(q.fieldValue(0), "3");
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM t"), 3);
}

TEST_F(CppSQLite3Test, QueryWalksTheRowsInOrder) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query q = db.execQuery("SELECT id, v AS value FROM t ORDER BY id");
    ASSERT_EQ(q.numFields(), 2);
    EXPECT_STREQ(q.fieldName(0), "id");
    EXPECT_STREQ(q.fieldName(1), "value");
    std::string seen;
    for (; !q.eof(); q.nextRow()) {
        seen += std::string(q.fieldValue(0)) + "=" + q.fieldValue(1) + ";";
    }
    EXPECT_EQ(seen, "1=10;2=20;3=30;");
}

TEST_F(CppSQLite3Test, QueryWithoutRowsIsAtItsEndAtOnce) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query q = db.execQuery("SELECT id, v FROM t WHERE id > 99");
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.numFields(), 2);
    EXPECT_STREQ(q.fieldName(1), "v");
}

TEST_F(CppSQLite3Test, NextRowAtTheEndDoesNotRepeatAStatement) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query q = db.execQuery("INSERT INTO t VALUES (4, 40)");
    EXPECT_TRUE(q.eof());
    q.nextRow();
    q.nextRow();
    EXPECT_EQ(count(db, "SELECT count(*) FROM t"), 4);
}

TEST_F(CppSQLite3Test, FieldsReportTheirStorageClass) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query q = db.execQuery("SELECT 7, 2.5, 'text', x'41', NULL");
    const struct {
        int type;
        const char* value;
    } expected[] = {{1, "7"}, {2, "2.5"}, {3, "text"}, {4, "A"}, {5, nullptr}};
    ASSERT_EQ(q.numFields(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(q.fieldDataType(i), expected[i].type) << i;
        EXPECT_STREQ(q.fieldValue(i), expected[i].value) << i;
    }
}

TEST_F(CppSQLite3Test, FieldIndexOutOfRangeThrows) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query q = db.execQuery("SELECT id, v FROM t");
    const std::function<void(int)> calls[] = {
        [&](int i) { q.fieldName(i); },
        [&](int i) { q.fieldValue(i); },
        [&](int i) { q.fieldDataType(i); },
    };
    for (const auto& call : calls) {
        for (int index : {-1, 2, 1000}) {
            expectThrows([&] { call(index); }, 1000, "CPPSQLITE_ERROR[1000]: Invalid field index requested");
        }
    }
}

TEST_F(CppSQLite3Test, FinalisedQueryRefusesEveryOperation) {
    CppSQLite3DB db;
    openWithRows(db);
    CppSQLite3Query finalised = db.execQuery("SELECT id FROM t");
    finalised.finalize();
    EXPECT_NO_THROW(finalised.finalize());
    CppSQLite3Query moved = db.execQuery("SELECT id FROM t");
    CppSQLite3Query target = std::move(moved);
    EXPECT_STREQ(target.fieldValue(0), "1");
    CppSQLite3Query empty;

    for (CppSQLite3Query* q : {&finalised, &moved, &empty}) {
        const std::function<void()> calls[] = {
            [&] { q->eof(); },        [&] { q->nextRow(); },     [&] { q->numFields(); },
            [&] { q->fieldName(0); }, [&] { q->fieldValue(0); }, [&] { q->fieldDataType(0); },
        };
        for (const auto& call : calls) {
            expectThrows(call, 1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
        }
    }
}

TEST_F(CppSQLite3Test, FailingNextRowFinalisesTheQuery) {
    CppSQLite3DB db;
    openWithRows(db);
    db.execDML("INSERT INTO t VALUES (4, -9223372036854775807 - 1)");
    CppSQLite3Query q = db.execQuery("SELECT abs(v) FROM t ORDER BY id");
    for (int row = 0; row < 2; ++row) {
        q.nextRow();
    }
    EXPECT_STREQ(q.fieldValue(0), "30");
    expectThrows([&] { q.nextRow(); }, 1, "SQLITE_ERROR[1]: integer overflow");
    expectThrows([&] { q.eof(); }, 1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

// Queries built over a connection of SQLite's own, so the statements still alive can be counted.
class CppSQLite3OwnershipTest : public CppSQLite3Test {
protected:
    void SetUp() override {
        CppSQLite3Test::SetUp();
        raw_ = rawOpen(path("raw.db"), nullptr);
    }
    void TearDown() override {
        sqlite3_close(raw_);
        CppSQLite3Test::TearDown();
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* vm = nullptr;
        EXPECT_EQ(sqlite3_prepare(raw_, sql, -1, &vm, nullptr), SQLITE_OK);
        return vm;
    }
    bool alive(sqlite3_stmt* vm) {
        for (sqlite3_stmt* s = sqlite3_next_stmt(raw_, nullptr); s; s = sqlite3_next_stmt(raw_, s)) {
            if (s == vm) {
                return true;
            }
        }
        return false;
    }

    sqlite3* raw_ = nullptr;
};

TEST_F(CppSQLite3OwnershipTest, OnlyTheLastOwnerFinalises) {
    sqlite3_stmt* first = prepare("SELECT 1");
    sqlite3_stmt* second = prepare("SELECT 2");
    {
        CppSQLite3Query a(raw_, first, false);
        CppSQLite3Query b(raw_, second, false);
        CppSQLite3Query moved(std::move(a));
        EXPECT_TRUE(alive(first));
        moved = std::move(b);
        EXPECT_FALSE(alive(first));
        EXPECT_TRUE(alive(second));
        CppSQLite3Query& same = moved;
        moved = std::move(same);
        EXPECT_TRUE(alive(second));
    }
    EXPECT_EQ(sqlite3_next_stmt(raw_, nullptr), nullptr);
}

TEST_F(CppSQLite3OwnershipTest, BorrowedStatementIsLeftToItsOwner) {
    sqlite3_stmt* vm = prepare("SELECT 1");
    {
        CppSQLite3Query q(raw_, vm, false, false);
        q.finalize();
        EXPECT_EQ(q.numFields(), 1);
    }
    EXPECT_TRUE(alive(vm));
    sqlite3_finalize(vm);
}

TEST_F(CppSQLite3OwnershipTest, FailedFinalizeThrowsOnceAndNeverFromTheDestructor) {
    for (bool explicitFinalize : {true, false}) {
        sqlite3_stmt* vm = prepare("SELECT abs(-9223372036854775807 - 1)");
        ASSERT_EQ(sqlite3_step(vm), SQLITE_ERROR);
        {
            CppSQLite3Query q(raw_, vm, false);
            if (explicitFinalize) {
                expectThrows([&] { q.finalize(); }, 1, "SQLITE_ERROR[1]: integer overflow");
                EXPECT_NO_THROW(q.finalize());
            }
        }
        EXPECT_EQ(sqlite3_next_stmt(raw_, nullptr), nullptr);
    }
}

}  // namespace
