#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "StoreTestSupport.h"
#include "TempManager.h"

namespace {

class QueryResultTextTest : public testing::Test {
protected:
    void SetUp() override {
        makeDatabase(folders_.bundle("game_enc.db"),
                     "CREATE TABLE hero(id INTEGER, name TEXT);"
                     "INSERT INTO hero VALUES (1, 'a\"b'), (2, 'x');");
        makeDatabase(folders_.bundle("config_enc.db"), "CREATE TABLE setting(k, v);");
        store_ = std::make_unique<TempManager>();
    }

    StoreFolders folders_;
    std::unique_ptr<TempManager> store_;
};

TEST_F(QueryResultTextTest, RowsAreObjectsWithMembersInColumnOrder) {
    EXPECT_EQ(store_->query("SELECT id, name FROM hero ORDER BY id"),
              R"([{"id":1,"name":"a\"b"},{"id":2,"name":"x"}])");
    EXPECT_EQ(store_->query("SELECT name, id AS n FROM hero WHERE id = 2"), R"([{"name":"x","n":2}])");
    // Two columns of one name give two members of that name.
    EXPECT_EQ(store_->query("SELECT 1 AS a, 2 AS a"), R"([{"a":1,"a":2}])");
}

TEST_F(QueryResultTextTest, NoRowGivesAnEmptyArrayAndTheStatementStillRuns) {
    EXPECT_EQ(store_->query("SELECT * FROM hero WHERE id > 9"), "[]");
    EXPECT_EQ(store_->query("INSERT INTO hero VALUES (3, 'y')"), "[]");
    EXPECT_EQ(store_->query("UPDATE hero SET name = 'z' WHERE id = 3"), "[]");
    EXPECT_EQ(store_->query("SELECT id, name FROM hero WHERE id = 3"), R"([{"id":3,"name":"z"}])");
    EXPECT_EQ(store_->queryConfig("SELECT * FROM setting"), "[]");
}

TEST_F(QueryResultTextTest, OnlyIntegerValuesStandUnquotedDecidedValueByValue) {
    store_->queryUpdate(
        "CREATE TABLE mixed(n INTEGER, v);"
        "INSERT INTO mixed VALUES (1, 7), (2, -7), (3, 9223372036854775807), (4, 2.5), (5, '12'), (6, NULL),"
        " (7, x'6162'), (8, x'610062'), (9, ''), (10, x'');");
    EXPECT_EQ(store_->query("SELECT v FROM mixed ORDER BY n"),
              R"([{"v":7},{"v":-7},{"v":9223372036854775807},{"v":"2.5"},{"v":"12"},{"v":null},)"
              R"({"v":"ab"},{"v":"a"},{"v":""},{"v":""}])");
    // The declared type does not decide: a text in an INTEGER column is quoted.
    store_->queryUpdate("UPDATE hero SET id = 'one' WHERE id = 1");
    EXPECT_EQ(store_->query("SELECT id FROM hero ORDER BY name"), R"([{"id":"one"},{"id":2}])");
}

TEST_F(QueryResultTextTest, ValuesAndNamesAreProperJsonStrings) {
    const struct {
        const char* expression;  // SQL text of the value
        std::string raw;         // the value's bytes
        const char* json;        // how the text writes it
    } cases[] = {
        {"'a\"b'", "a\"b", R"("a\"b")"},
        {"'a\\nb'", "a\\nb", R"("a\\nb")"},
        {"'a' || char(10) || 'b'", "a\nb", R"("a\nb")"},
        {"char(9, 13, 8, 12)", "\t\r\b\f", R"("\t\r\b\f")"},
        {"char(1) || char(31)", "\x01\x1f", R"("\u0001\u001f")"},
        {"char(127)", "\x7f", "\"\x7f\""},
        {"'\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80'", "\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80\""},
        {"'\\\"' || char(10) || '\"\\'", "\\\"\n\"\\", R"("\\\"\n\"\\")"},
    };
    for (const auto& c : cases) {
        const std::string text = store_->query((std::string("SELECT ") + c.expression + " AS v").c_str());
        EXPECT_EQ(text, std::string("[{\"v\":") + c.json + "}]") << c.expression;
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << text;
        EXPECT_EQ(parsed[0]["v"], c.raw) << c.expression;
    }

    const std::string names = store_->query("SELECT 1 AS \"a\"\"b\", 2 AS \"c\\d\", 3 AS \"e\nf\"");
    EXPECT_EQ(names, R"([{"a\"b":1,"c\\d":2,"e\nf":3}])");
    EXPECT_EQ(nlohmann::json::parse(names)[0]["e\nf"], 3);
}

}  // namespace
