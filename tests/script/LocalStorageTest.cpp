#include <gtest/gtest.h>

#include <filesystem>

#include "LocalStorage.h"
#include "ScriptTestSupport.h"
#include "platform/linux/CCFileUtilsIOS.h"

TEST(LocalStorageTest, ItemsSurviveResetAndReopening) {
    ScriptingCore* core = testCore();
    core->reset();
    evalToString(
        "sys.localStorage.clear();"
        "sys.localStorage.setItem('name', 'h\\u00e9llo 100%');"
        "sys.localStorage.setItem('count', 5);"
        "sys.localStorage.setItem('empty', '');");

    core->reset();
    EXPECT_EQ(evalToString("sys.localStorage.getItem('name')"), "h\xC3\xA9llo 100%");

    // A new start on a freshly opened file, as after a restart of the process.
    core->cleanup();
    localStorageFree();
    core->start();
    EXPECT_TRUE(std::filesystem::exists(testFolder() + "/Documents/jsb.sqlite"));
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"sys.localStorage.getItem('name')", "h\xC3\xA9llo 100%"},
        {"typeof sys.localStorage.getItem('count') + sys.localStorage.getItem('count')", "string5"},
        {"typeof sys.localStorage.getItem('empty') + sys.localStorage.getItem('empty').length", "string0"},
        {"sys.localStorage.getItem('missing')", "null"},
        {"sys.localStorage.setItem('name', 'second'); sys.localStorage.getItem('name')", "second"},
        {"sys.localStorage.removeItem('name'); sys.localStorage.getItem('name')", "null"},
        {"sys.localStorage.clear(); sys.localStorage.getItem('count')", "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(evalToString(c.expression), c.expected) << c.expression;
    }
}

TEST(LocalStorageTest, CallsFollowTheNativeFrame) {
    testCore()->reset();
    const struct {
        const char* call;
        const char* outcome;
    } cases[] = {
        {"sys.localStorage.getItem()", "threw:Invalid number of arguments"},
        {"sys.localStorage.setItem('a')", "threw:Invalid number of arguments"},
        {"sys.localStorage.clear(1)", "threw:Invalid number of arguments"},
        {"sys.localStorage.getItem(Symbol())", "threw:can't convert symbol to string"},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.call), c.outcome) << c.call;
    }
    testing::internal::GetCapturedStdout();
}

TEST(LocalStorageTest, UnopenableFileFailsTheCallWithTheDatabaseText) {
    testCore()->reset();
    auto* files = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
    const std::string documents = files->getWritablePath();
    const std::string blocked = testFolder() + "/100%s/";
    std::filesystem::create_directories(blocked + "jsb.sqlite");  // a folder where the file should be
    localStorageFree();
    files->setDocumentsPath(blocked);

    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome("sys.localStorage.getItem('name')"),
              "threw:cannot open " + blocked + "jsb.sqlite: unable to open database file");
    EXPECT_EQ(errorLineCount(testing::internal::GetCapturedStdout()), 1);

    files->setDocumentsPath(documents);
    EXPECT_EQ(outcome("sys.localStorage.getItem('missing')"), "ok:null");
}
