#include <string>

#include "AssetsTestSupport.h"
#include "PackageTestSupport.h"
#include "ScriptTestSupport.h"

using assets_test::makeZip;

namespace package_test {
namespace {

class PackageScriptTest : public PackageTest {
protected:
    // The script expression of a URL on the package server.
    std::string quoted(const std::string& target) { return "'" + server_.url(target) + "'"; }
};

TEST_F(PackageScriptTest, FunctionsHaveTheirLengthsAndAttributes) {
    EXPECT_EQ(evalToString("Object.getOwnPropertyNames(ZPackageLoader).map(function (name) {"
                           "  var d = Object.getOwnPropertyDescriptor(ZPackageLoader, name);"
                           "  return name + d.value.length + (d.writable ? 'w' : '') +"
                           "         (d.enumerable ? 'e' : '') + (d.configurable ? 'c' : '');"
                           "}).join()"),
              "addCardRes2c,checkCardRes1c,addMemoryRes2c,unzipRawFileToString1e");
}

// A rejected call converts nothing after its first bad argument and starts no download.
TEST_F(PackageScriptTest, RejectedCallsStartNothing) {
    evalToString(
        "var converted = [];"
        "var bad = { toString: function () { throw 'bad text'; } };"
        "var kind = { valueOf: function () { converted.push('kind'); return 2; },"
        "             toString: function () { converted.push('prefix'); return 'x'; } };");
    const std::string url = quoted("/p/a.zip");
    const struct {
        std::string call;
        const char* result;
    } kCases[] = {
        {"ZPackageLoader.addCardRes('c12')", "threw:Invalid number of arguments"},
        {"ZPackageLoader.addCardRes('c12', " + url + ", 1)", "threw:Invalid number of arguments"},
        {"ZPackageLoader.addMemoryRes(" + url + ")", "threw:Invalid number of arguments"},
        {"ZPackageLoader.addMemoryRes(" + url + ", 2, 3)", "threw:Invalid number of arguments"},
        {"ZPackageLoader.checkCardRes()", "threw:Invalid number of arguments"},
        {"ZPackageLoader.unzipRawFileToString('a', 'b')", "threw:Invalid number of arguments"},
        {"ZPackageLoader.addMemoryRes(" + url + ", 'two')", "threw:Error processing arguments"},
        {"ZPackageLoader.addMemoryRes(" + url + ", NaN)", "threw:Error processing arguments"},
        {"ZPackageLoader.addMemoryRes(bad, kind)", "threw:bad text"},
        {"ZPackageLoader.addCardRes(bad, kind)", "threw:bad text"},
        {"ZPackageLoader.checkCardRes(bad)", "threw:bad text"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(outcome(c.call), c.result) << c.call;
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(evalToString("converted.join()"), "");
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(log(), "");
}

TEST_F(PackageScriptTest, DownloadsStartWithTheirKindsAndGiveUndefined) {
    server_.serve("/p/a.zip", makeZip({{"a.txt", "a"}}));
    server_.serve("/cards/c12.zip", makeZip({{"c12.txt", "c"}}));
    server_.serve("/p/cards/c12.zip", makeZip({{"cards/c12/", ""}}));
    server_.serve("/p/t.gz", gzipText("é"));
    const struct {
        std::string call;
        const char* callback;
    } kCases[] = {
        {"ZPackageLoader.addMemoryRes(" + quoted("/p/a.zip") + ", '2')", "zip:a.zip"},
        {"ZPackageLoader.addMemoryRes(" + quoted("/p/a.zip") + ", 2.9)", "zip:a.zip"},
        {"ZPackageLoader.addMemoryRes(" + quoted("/p/a.zip") + ", -7)", "reset:a.zip"},
        {"ZPackageLoader.addMemoryRes(" + quoted("/p/t.gz") + ", 1)", "got:t.gz:é"},
        {"ZPackageLoader.addCardRes('c12', " + quoted("/cards/") + ")", "reset:c12.zip"},
        {"ZPackageLoader.addCardRes('cards/c12', " + quoted("/p/") + ")", "reset:c12.zip"},
    };
    EXPECT_EQ(outcome("ZPackageLoader.checkCardRes('cards/c12')"), "ok:false");
    for (const auto& c : kCases) {
        EXPECT_EQ(outcome("typeof " + c.call), "ok:undefined") << c.call;
        EXPECT_EQ(logAfter(1), c.callback) << c.call;
        clearLog();
    }
    EXPECT_EQ(outcome("typeof ZPackageLoader.checkCardRes('cards/c12')"), "ok:boolean");
    EXPECT_EQ(outcome("ZPackageLoader.checkCardRes('cards/c12')"), "ok:true");
    EXPECT_EQ(outcome("ZPackageLoader.checkCardRes('c12.txt')"), "ok:true");

    // No "." anywhere: nothing starts and nothing is ever told.
    const size_t requests = server_.requests().size();
    EXPECT_EQ(outcome("typeof ZPackageLoader.addMemoryRes('nodot', 2)"), "ok:undefined");
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(server_.requests().size(), requests);
    EXPECT_EQ(log(), "");
}

// The loader and its pending kinds outlive the script engine's reset; the outcome reaches the new run.
TEST_F(PackageScriptTest, ADownloadStartedBeforeAResetEndsInTheNewRun) {
    server_.serve("/p/a.zip", makeZip({{"a.txt", "a"}}));
    server_.failOnceThenHold("/p/a.zip");
    ASSERT_EQ(outcome("ZPackageLoader.addMemoryRes(" + quoted("/p/a.zip") + ", 2)"), "ok:undefined");
    ASSERT_EQ(logAfter(1), "error:a.zip");
    ASSERT_EQ(outcome("ZPackageLoader.addMemoryRes(" + quoted("/p/a.zip") + ", 2)"), "ok:undefined");
    ASSERT_NO_FATAL_FAILURE(resetScripts());
    server_.release();
    EXPECT_EQ(logAfter(1), "zip:a.zip");
}

TEST_F(PackageScriptTest, UnzipRawFileToStringGivesOneCharacterPerByte) {
    writeFile(tmpdir_ + "e.gz", gzipText("\xC3\xA9"));
    writeFile(tmpdir_ + "n.txt", std::string("ab\0c", 4));
    EXPECT_EQ(outcome("ZPackageLoader.unzipRawFileToString('e.gz').split('').map(function (c) {"
                      "  return c.charCodeAt(0).toString(16); }).join()"),
              "ok:c3,a9");
    EXPECT_EQ(outcome("ZPackageLoader.unzipRawFileToString('n.txt')"), "ok:ab");
    EXPECT_EQ(outcome("ZPackageLoader.unzipRawFileToString('none') === ''"), "ok:true");
}

}  // namespace
}  // namespace package_test
