#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>

#include "ScriptTestSupport.h"
#include "ZScriptBridge.h"
#include "script/ScriptApi.h"
#include "script/ScriptRegistrations.h"

namespace {

const char* const kOrder =
    "globals: cc,WebSocket,cp,sys,gl,socket,http,sqlite,file,util,stats,ZPackageLoader; "
    "cc: "
    "log,p,size,Director,Scheduler,Node,Layer,Scene,Sprite,LabelTTF,SpriteFrame,SpriteFrameCache,Action,"
    "ActionInterval,MoveTo,FadeIn,"
    "FadeOut,Sequence,"
    "RepeatForever,FileUtils,ScrollView,TableView,TableViewCell,SCROLLVIEW_DIRECTION_NONE,"
    "SCROLLVIEW_DIRECTION_HORIZONTAL,SCROLLVIEW_DIRECTION_VERTICAL,SCROLLVIEW_DIRECTION_BOTH,"
    "TABLEVIEW_FILL_TOPDOWN,TABLEVIEW_FILL_BOTTOMUP,REPEAT_FOREVER,_Reader; "
    "node: runAction,schedule,scheduleOnce,unschedule,scheduleUpdate,unscheduleUpdate,retain,release";

// The order in which the global's and cc's names were made: the order their callbacks ran in.
const char* const kOrderExpression =
    "var known = ['cc', 'WebSocket', 'cp', 'sys', 'gl', 'socket', 'http', 'sqlite', 'file', 'util', 'stats',"
    "             'ZPackageLoader'];"
    "'globals: ' + Object.keys(globalThis).filter(function (n) { return known.includes(n); }).join() +"
    "'; cc: ' + Object.keys(cc).join() + '; node: ' + Object.keys(cc.Node.prototype).slice(-8).join()";

std::string evalIn(ScriptingCore* core, const char* code) {
    JSContext* cx = core->getGlobalContext();
    JS::RootedValue result(cx);
    if (!core->evalString(code, result.address())) {
        return "<failed>";
    }
    JS::RootedString str(cx, JS::ToString(cx, result));
    JS::UniqueChars utf8 = str ? JS_EncodeStringToUTF8(cx, str) : nullptr;
    return utf8 ? utf8.get() : "<unconvertible>";
}

}  // namespace

TEST(ScriptApiDeathTest, ApplicationRegistrationsRunInOrderOnStartAndOnEveryReset) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A core of its own, with nothing but the application's list.
            ScriptingCore* core = ScriptingCore::getInstance();
            addScriptRegistrations(core);
            core->start();
            const std::string started = evalIn(core, kOrderExpression);
            core->reset();
            const std::string reset = evalIn(core, kOrderExpression);
            fprintf(stderr, "%s\n%s\n", started.c_str(), reset.c_str());
            exit(started == kOrder && reset == kOrder ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ScriptApiTest, ApiObjectsArePlainGlobalsMadeAnewOnEveryRun) {
    useCallback(jsb_register_socket);
    ScriptingCore* core = testCore();
    core->reset();
    // The enumerable functions of each object: util's last seven and ZPackageLoader's first three are not.
    const struct {
        const char* name;
        const char* keys;
    } kObjects[] = {
        {"socket", "connect,disconnect,connected,send,recieve"},
        {"http", "get,post,uploadCode"},
        {"sqlite", "query,update,initData"},
        {"file", "getData,createSprite,createSpriteMd5,spriteWithSpriteFrameName"},
        {"util",
         "messageBox,editBox,getEditBoxText,showWebView,playMovie,reload,showUpdate,appType,getSession"},
        {"stats", "logTimedEventBegin,logError,logEvent,logTimedEventEnd"},
        {"ZPackageLoader", "unzipRawFileToString"}};
    for (const auto& object : kObjects) {
        const std::string code = std::string("var d = Object.getOwnPropertyDescriptor(globalThis, '") +
                                 object.name +
                                 "'); [typeof d.value, d.enumerable, d.writable, d.configurable,"
                                 " Object.getPrototypeOf(d.value) === Object.prototype].join() + ';' +"
                                 " Object.keys(d.value).join()";
        EXPECT_EQ(evalToString(code.c_str()), std::string("object,true,true,true,true;") + object.keys)
            << object.name;
    }
    EXPECT_EQ(evalToString("new Set([socket, http, sqlite, file, util, stats, ZPackageLoader]).size"), "7");

    // Another run on the same global replaces each object.
    EXPECT_EQ(evalToString("util.added = 1; var before = util; 'ok'"), "ok");
    {
        JSContext* cx = core->getGlobalContext();
        JS::RootedObject global(cx, core->getGlobalObject());
        jsb_register_socket(cx, global);
    }
    EXPECT_EQ(evalToString("[util === before, typeof util.added].join()"), "false,undefined");

    evalToString("util.added = 2; stats.more = 3");
    core->reset();
    EXPECT_EQ(evalToString("[typeof util.added, typeof stats.more, typeof util].join()"),
              "undefined,undefined,object");
}

// Services call global functions through the bridge; each argument is converted the way its caller chose.
TEST(ScriptApiTest, BridgeCallsTheGlobalFunctionOfTheMomentWithEachArgumentAsChosen) {
    useCallback(jsb_register_socket);
    ScriptingCore* core = testCore();
    core->reset();
    const char* const kRecorder =
        "var calls = [];"
        "function show(v) { return v === null ? 'null' : Array.from(v, c => c.charCodeAt(0)).join('.'); }"
        "function f() { calls.push(Array.from(arguments, show).join(',')); }";
    ASSERT_NE(evalToString(kRecorder), "<failed>");
    using Argument = ZScriptBridge::Argument;
    const struct {
        std::vector<Argument> arguments;
        const char* seen;
    } cases[] = {
        {{{"\xC3\xA9", Argument::kBytes}, {"\xC3\xA9", Argument::kUtf8}}, "195.169,233"},
        {{{"", Argument::kBytes}, {"", Argument::kUtf8}}, ",null"},
        {{{std::string("a\0b", 3), Argument::kBytes}, {std::string("c\0d", 3), Argument::kUtf8}}, "97,99"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        evalToString("calls = []");
        ZScriptBridge::callFunction("f", c.arguments);
        EXPECT_EQ(evalToString("calls.join('|')"), c.seen);
    }

    // A missing or throwing function leaves nothing pending; after a reset the new global's function answers.
    ZScriptBridge::callFunction("missing", {{"x", Argument::kBytes}});
    evalToString("function g() { throw new Error('thrown'); }");
    ZScriptBridge::callFunction("g", {});
    EXPECT_FALSE(JS_IsExceptionPending(core->getGlobalContext()));
    core->reset();
    ASSERT_NE(evalToString(kRecorder), "<failed>");
    ZScriptBridge::callFunction("f", {{"new", Argument::kUtf8}});
    EXPECT_EQ(evalToString("calls.join('|')"), "110.101.119");
}
