#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <js/PropertyAndElement.h>

#include "ScriptTestSupport.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "platform/CCFileUtils.h"

namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

void recordFirst(JSContext* cx, JS::HandleObject global) {
    JS::RootedValue cc(cx);
    JS_GetProperty(cx, global, "cc", &cc);
    calls().push_back(cc.isObject() ? "first after cc" : "first without cc");
    jsb_define_object(cx, global, "made", nullptr, 0);
}

void recordSecond(JSContext*, JS::HandleObject) {
    calls().push_back("second");
}

// nested(code): evaluates the code from inside the running script; its value, or "failed".
bool nested(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* code = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args.get(0), &code));
    JS::RootedValue result(cx);
    const bool ok = ScriptingCore::getInstance()->evalString(code, result.address());
    args.rval().set(ok ? result.get() : charptr_to_jsval(cx, "failed"));
    return true;
}

bool resetNow(JSContext*, unsigned argc, JS::Value* vp) {
    ScriptingCore::getInstance()->reset();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// The director's end does this from inside the script that calls it.
bool exitNow(JSContext*, unsigned, JS::Value*) {
    exit(0);
}

void registerHost(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction functions[] = {
        {"nested", nested, 1, 7},
        {"resetNow", resetNow, 0, 7},
        {"exitNow", exitNow, 0, 7},
    };
    jsb_define_object(cx, global, "host", functions);
}

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(ScriptingCoreTest, CallbacksRunInOrderAfterTheDefaultsOnEveryReset) {
    useCallback(recordFirst);
    useCallback(recordSecond);
    ScriptingCore* core = testCore();
    calls().clear();

    core->reset();
    EXPECT_EQ(calls(), (std::vector<std::string>{"first after cc", "second"}));
    EXPECT_EQ(evalToString("made.extra = 1; made.extra"), "1");

    core->cleanup();
    EXPECT_EQ(core->getGlobalContext(), nullptr);
    EXPECT_EQ(core->getGlobalObject(), nullptr);
    EXPECT_FALSE(core->evalString("1"));
    core->createGlobalContext();
    EXPECT_EQ(calls(), (std::vector<std::string>{"first after cc", "second", "first after cc", "second"}));
    EXPECT_EQ(evalToString("typeof made + ' ' + typeof made.extra"), "object undefined");
}

TEST(ScriptingCoreTest, EngineRegistrationsDefineTheirNames) {
    testCore()->reset();
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        {"cc", "object"},
        {"cc.log", "function"},
        {"cc._Reader", "object"},
        {"WebSocket", "object"},
        {"cp", "object"},
        {"gl", "object"},
        {"sys.localStorage", "object"},
        {"sys.localStorage.getItem", "function"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(evalToString((std::string("typeof ") + c.expression).c_str()), c.type) << c.expression;
    }
}

TEST(ScriptingCoreTest, ScriptLogGoesToTheReportBufferAndStandardError) {
    testCore()->reset();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    evalToString("cc.log('hello', 1, null)");
    evalToString("cc.log('two\\nlines')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "js: hello 1 null\njs: two\njs: lines\n");
    EXPECT_STREQ(ScriptingCore::getLastReport(), "two\nlines");

    // The buffer keeps its size; standard error gets what it holds.
    testing::internal::CaptureStderr();
    evalToString("cc.log(new Array(20001).join('x'))");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "js: " + std::string(16383, 'x') + "\n");
    EXPECT_EQ(strlen(ScriptingCore::getLastReport()), 16383u);
}

TEST(ScriptingCoreTest, EvalStringReadsBytesWhileRunScriptDecodesUtf8) {
    ScriptingCore* core = testCore();
    core->reset();
    EXPECT_EQ(
        evalToString("var s = '\xC3\xA9\xFF'; s.length + ':' + s.charCodeAt(0) + ',' + s.charCodeAt(2)"),
        "3:195,255");

    writeFile(testFolder() + "/bundle/utf8.js", "var fromFile = '\xC3\xA9';");
    ASSERT_TRUE(core->runScript("utf8.js"));
    EXPECT_EQ(evalToString("fromFile.length + ':' + fromFile.charCodeAt(0)"), "1:233");
}

TEST(ScriptingCoreTest, RunScriptResolvesThroughTheSearchPaths) {
    ScriptingCore* core = testCore();
    core->reset();
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    const std::vector<std::string> saved = files->getSearchPaths();
    const std::string updates = testFolder() + "/Documents/tmpdir/";
    writeFile(testFolder() + "/bundle/which.js", "var which = 'bundle';");
    writeFile(updates + "which.js", "var which = 'update';");
    files->setSearchPaths({updates});
    EXPECT_TRUE(core->runScript("which.js"));
    files->setSearchPaths(saved);
    EXPECT_EQ(evalToString("which"), "update");

    ScriptingCore::log("untouched");
    EXPECT_FALSE(core->runScript("missing.js"));
    EXPECT_STREQ(ScriptingCore::getLastReport(), "untouched");
}

TEST(ScriptingCoreTest, FailedScriptIsReportedAndLeavesTheEngineUsable) {
    ScriptingCore* core = testCore();
    core->reset();
    JSContext* cx = core->getGlobalContext();
    const struct {
        const char* code;
        const char* report;
    } cases[] = {
        {"throw new Error('boom')", "(no file):1:Error: boom"},
        {"\n\nvar = ;", "(no file):3:SyntaxError"},
        {"noSuchFunction()", "noSuchFunction"},
        {"throw 5", "uncaught exception: 5"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(core->evalString(c.code)) << c.code;
        const std::string report = ScriptingCore::getLastReport();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "js error: " + report + "\n(evaluatedOK == JS_FALSE)\n");
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        EXPECT_FALSE(JS_IsExceptionPending(cx));
        EXPECT_EQ(evalToString("1 + 1"), "2");
    }

    writeFile(testFolder() + "/bundle/throws.js", "\nthrow new Error('from file');");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(core->runScript("throws.js"));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("js error: /.*/throws\\.js:2:Error: from file\n"));
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

TEST(ScriptingCoreTest, EvalStringRunsNestedInsideARunningScript) {
    useCallback(registerHost);
    testCore()->reset();
    EXPECT_EQ(evalToString("host.nested('var inner = 4; inner * 10') + inner"), "44");

    testing::internal::CaptureStderr();
    EXPECT_EQ(evalToString("var r = host.nested('throw new Error(\"inside\")'); 'went on: ' + r"),
              "went on: failed");
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("js error: .*inside\n\\(evaluatedOK == JS_FALSE\\)\n"));
}

TEST(ScriptingCoreTest, ResetAskedForByARunningScriptLeavesItsContext) {
    useCallback(registerHost);
    ScriptingCore* core = testCore();
    core->reset();
    JSContext* cx = core->getGlobalContext();
    EXPECT_EQ(evalToString("var before = 1; host.resetNow(); before + 1"), "2");
    EXPECT_EQ(core->getGlobalContext(), cx);
    EXPECT_EQ(evalToString("typeof before"), "number");
}

TEST(ScriptingCoreDeathTest, ExitFromInsideANativeEndsTheProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            useCallback(registerHost);
            testCore()->evalString("host.exitNow()");
        },
        testing::ExitedWithCode(0), "");
}

TEST(ScriptingCoreTest, EngineProtocolOperations) {
    ScriptingCore* core = testCore();
    core->reset();
    EXPECT_EQ(core->getScriptType(), cocos2d::kScriptTypeJavascript);
    EXPECT_EQ(core->executeString("var answer = function () { return 42; };"), 0);
    EXPECT_NE(core->executeString("throw 1"), 0);
    EXPECT_EQ(core->executeGlobalFunction("answer"), 42);
    EXPECT_EQ(core->executeGlobalFunction("missing"), 0);
    EXPECT_FALSE(JS_IsExceptionPending(core->getGlobalContext()));

    writeFile(testFolder() + "/bundle/set.js", "var setByFile = true;");
    EXPECT_EQ(core->executeScriptFile("set.js"), 0);
    EXPECT_NE(core->executeScriptFile("missing.js"), 0);
    EXPECT_EQ(evalToString("setByFile"), "true");

    EXPECT_FALSE(core->handleAssert("node is null"));
    EXPECT_NE(std::string(ScriptingCore::getLastReport()).find("node is null"), std::string::npos);
}
