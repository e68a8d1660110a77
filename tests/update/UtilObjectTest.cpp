/*
 * Tests the util and stats script functions that AppDelegate registers: their lengths and property
 * attributes, their argument checks, message boxes, edit boxes placed on host nodes, reloading
 * main.js, showUpdate's scene switch and the analytics log. UtilObjectTest registers the scripts
 * once per process and resets the script core for each test. Its host method exposes retained
 * CCNodes to scripts as named globals, and TearDown releases them. Each expectation runs script
 * through outcome or evalToString, whose results read "ok:" plus the value or "threw:" plus the
 * error message.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <js/PropertyAndElement.h>

#include "AppDelegate.h"
#include "CCDirector.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "ImageFixtures.h"
#include "ScriptTestSupport.h"
#include "ScriptingCore.h"
#include "UpdateTestSupport.h"
#include "jsb_proxy.h"
#include "platform/CCCommon.h"
#include "script_support/CCScriptSupport.h"

using namespace cocos2d;
using cocos2d::extension::CCEditBox;

namespace update_test {
namespace {

// Filled by recordBox while it is the message box hook; cleared after each test.
std::vector<std::string> gBoxes;  // "title: message"

void recordBox(const char* message, const char* title) {
    // The title comes first, so a message of 1 titled 2 records "2: 1".
    gBoxes.push_back(std::string(title) + ": " + message);
}

// util and stats on the application's own registrations, with the update screen's world around them.
class UtilObjectTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        ScriptingCore* core = ScriptingCore::getInstance();
        // A function-local static runs its initialiser once per process, so the scripts are
        // registered during the first test only, and later tests rely on core->reset() keeping
        // them.
        static const bool registered = [core] {
            AppDelegate::registerScripts(core);
            return true;
        }();
        (void)registered;
        core->reset();
        CCScriptEngineManager::sharedManager()->setScriptEngine(core);
    }
    void TearDown() override {
        // Balances the retain taken in host.
        for (CCNode* node : hosts_)
            node->release();
        // Unhooking keeps later tests' message boxes out of gBoxes.
        CCSetMessageBoxHook(nullptr);
        gBoxes.clear();
        UpdateTest::TearDown();
    }

    // A node at (x, y) that the script sees as the global `name`.
    CCNode* host(const char* name, float x, float y) {
        CCNode* node = CCNode::create();
        // create returns an autoreleased node; this retain keeps it alive across frames until
        // TearDown.
        node->retain();
        hosts_.push_back(node);
        node->setPosition(x, y);
        JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
        JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
        // The proxy value wraps the native node, and setting it on the global object lets scripts
        // refer to the node by `name`.
        JS::RootedValue value(cx, jsb_proxy_value(cx, node));
        JS_SetProperty(cx, global, name, value);
        return node;
    }

    std::vector<CCNode*> hosts_;
};

TEST_F(UtilObjectTest, FunctionsHaveTheirLengthsAttributesAndCountRules) {
    // Attribute 7: enumerable, read-only, permanent; 2: read-only only; 5: enumerable, permanent.
    const struct {
        const char* function;
        int length;
        int attributes;
    } functions[] = {
        {"util.messageBox", 2, 7},
        {"util.editBox", 4, 7},
        {"util.getEditBoxText", 1, 7},
        {"util.showWebView", 1, 7},
        {"util.playMovie", 1, 7},
        {"util.reload", 0, 7},
        {"util.showUpdate", 0, 7},
        {"util.appType", 0, 7},
        {"util.getSession", 0, 7},
        {"util.showSdk", 0, 2},
        {"util.showCenter", 0, 2},
        {"util.openForumUrl", 0, 2},
        {"util.exitSdk", 0, 2},
        {"util.exit91Sdk", 0, 2},
        {"util.sendToWeixin", 3, 2},
        {"util.getShellVersion", 0, 2},
        {"stats.logTimedEventBegin", 1, 5},
        {"stats.logError", 2, 5},
        {"stats.logEvent", 1, 5},
        {"stats.logTimedEventEnd", 1, 5},
    };
    for (const auto& f : functions) {
        const std::string name(f.function);
        // Each listed name has exactly one dot, splitting it into the object and the property.
        const size_t dot = name.find('.');
        // For "util.messageBox" this reads util's own messageBox descriptor and yields "2,7": the
        // function's length, then 1 if enumerable, plus 2 if read-only, plus 4 if permanent.
        const std::string code = "var d = Object.getOwnPropertyDescriptor(" + name.substr(0, dot) + ", '" +
                                 name.substr(dot + 1) + "'); [d.value.length, (d.enumerable ? 1 : 0) + " +
                                 "(d.writable ? 0 : 2) + (d.configurable ? 0 : 4)].join()";
        EXPECT_EQ(evalToString(code.c_str()), std::to_string(f.length) + "," + std::to_string(f.attributes))
            << f.function;
    }

    // Every zero-length attribute-2 function ignores extra arguments, while appType, reload and
    // getSession throw on any argument; sendToWeixin needs three arguments, and its third must
    // convert, since 3 passes and 'c' fails.
    const struct {
        const char* expression;
        const char* result;
    } calls[] = {
        {"util.showSdk(1, 2, 3)", "ok:1"},
        {"util.exitSdk('x')", "ok:0"},
        {"util.exit91Sdk(1, 2)", "ok:0"},
        {"util.getShellVersion(1, 2, 3, 4)", "ok:102"},
        {"util.getShellVersion()", "ok:102"},
        {"util.showCenter(1)", "ok:undefined"},
        {"util.openForumUrl(1, 2)", "ok:undefined"},
        {"util.appType() + util.appType()", "ok:IOS_KYIOS_KY"},
        {"typeof util.getSession()", "ok:string"},
        {"util.sendToWeixin('a', 'b', 3)", "ok:undefined"},
        {"util.showWebView('http://127.0.0.1/')", "ok:null"},
        {"util.playMovie('intro.mp4')", "ok:null"},
        {"util.appType(1)", "threw:Invalid number of arguments"},
        {"util.messageBox('a')", "threw:Invalid number of arguments"},
        {"util.reload(1)", "threw:Invalid number of arguments"},
        {"util.getSession(1)", "threw:Invalid number of arguments"},
        {"util.showWebView()", "threw:Invalid number of arguments"},
        {"util.sendToWeixin('a', 'b')", "threw:Invalid number of arguments"},
        {"util.sendToWeixin('a', 'b', 'c')", "threw:Error processing arguments"},
        {"stats.logEvent()", "threw:Invalid number of arguments"},
        {"stats.logTimedEventEnd('a', 'b')", "threw:Invalid number of arguments"},
    };
    for (const auto& c : calls) {
        EXPECT_EQ(outcome(c.expression), c.result) << c.expression;
    }
}

TEST_F(UtilObjectTest, MessageBoxShowsAnyValuesAsTextMessageFirst) {
    // With the hook set, message boxes go to recordBox and are not shown.
    CCSetMessageBoxHook(recordBox);
    EXPECT_EQ(outcome("util.messageBox(1, 2)"), "ok:null");
    EXPECT_EQ(outcome("util.messageBox('\\u00e9', undefined)"), "ok:null");
    // Numbers and undefined are shown as their text, and the escaped character arrives as its
    // UTF-8 bytes.
    EXPECT_EQ(gBoxes, (std::vector<std::string>{"2: 1", "undefined: \xc3\xa9"}));
}

TEST_F(UtilObjectTest, EditBoxGoesWhereTheHostWasAndTheHostMovesToTheOrigin) {
    std::filesystem::create_directories(bundle_ + "/res/image/VUI");
    // The 30 x 10 image lets the box's background sprite be identified by its original size.
    writeFile(bundle_ + "/res/image/VUI/search_form.png",
              fixtures::encodePng(30, 10, fixtures::pattern(30, 10)));
    CCNode* form = host("form", 30, 40);
    // The arguments are the size, the host node, the maximum length and the placeholder.
    EXPECT_EQ(outcome("util.editBox(cc.size(200, 32), form, 5, 'name')"), "ok:null");
    expectPoint(form->getPosition(), 0, 0, "host");
    ASSERT_EQ(form->getChildrenCount(), 1u);
    CCEditBox* box = dynamic_cast<CCEditBox*>(form->getChildren()[0]);
    ASSERT_NE(box, nullptr);
    // The box takes the host's former position, (30, 40), while the host itself goes to the
    // origin.
    expectPoint(box->getPosition(), 30, 40, "edit box");
    EXPECT_EQ(box->getTag(), 999);
    EXPECT_TRUE(box->getContentSize().equals(CCSize(200, 32)));
    EXPECT_STREQ(box->getPlaceHolder(), "name");
    EXPECT_EQ(box->getMaxLength(), 5);
    EXPECT_EQ(box->getReturnType(), extension::kKeyboardReturnTypeDefault);
    // The font colour is pure red.
    EXPECT_TRUE(box->getFontColor().r == 255 && box->getFontColor().g == 0 && box->getFontColor().b == 0);
    ASSERT_NE(box->getBackgroundSprite(), nullptr);
    EXPECT_TRUE(box->getBackgroundSprite()->getOriginalSize().equals(CCSize(30, 10)));

    // Text typed with non-ASCII characters comes back one character per UTF-8 byte.
    box->setText("a\xc3\xa9");
    // escape would print one character as a single %XX; %C3%A9 shows that each UTF-8 byte became
    // its own character.
    EXPECT_EQ(outcome("escape(util.getEditBoxText(form))"), "ok:a%C3%A9");
    // A second box joins the first; the first one added is the one read.
    EXPECT_EQ(outcome("util.editBox(cc.size(10, 10), form, 5, '')"), "ok:null");
    ASSERT_EQ(form->getChildrenCount(), 2u);
    EXPECT_EQ(form->getChildren()[1]->getTag(), 999);
    // The second box takes the host's current position, which the first call had already moved to
    // the origin.
    expectPoint(form->getChildren()[1]->getPosition(), 0, 0, "second edit box");
    EXPECT_EQ(outcome("escape(util.getEditBoxText(form))"), "ok:a%C3%A9");

    host("bare", 1, 1);
    // A host with no edit box child reads back null rather than throwing.
    EXPECT_EQ(outcome("util.getEditBoxText(bare)"), "ok:null");
    const char* const invalid[] = {"util.editBox(cc.size(1, 1), {}, 5, '')",
                                   "util.editBox(cc.size(1, 1), 3, 5, '')", "util.getEditBoxText({})",
                                   "util.getEditBoxText(null)"};
    for (const char* call : invalid) {
        EXPECT_EQ(outcome(call), "threw:Invalid Native Object") << call;
    }
    EXPECT_EQ(outcome("util.editBox(cc.size(1, 1), form, 5)"), "threw:Invalid number of arguments");
    // The call that fails its argument count adds no third box.
    EXPECT_EQ(form->getChildrenCount(), 2u);
}

TEST_F(UtilObjectTest, EditBoxArgumentsThatDoNotConvertKeepTheirDefaultsWithoutThrowing) {
    CCNode* form = host("form", 7, 8);
    // Conversion failures are reported on stdout, captured here to check that each failed argument
    // gets one message.
    testing::internal::CaptureStdout();
    // 'wide' is not a size, 'long' is not a number, and the placeholder's toString throws.
    EXPECT_EQ(outcome("util.editBox('wide', form, 'long', {toString: function () { throw 'no text'; }})"),
              "ok:null");
    const std::string output = testing::internal::GetCapturedStdout();
    for (const char* what : {"size", "maximum length", "placeholder"}) {
        EXPECT_NE(output.find(std::string("JSB_utilEditBox: the ") + what + " does not convert"),
                  std::string::npos)
            << output;
    }
    ASSERT_EQ(form->getChildrenCount(), 1u);
    CCEditBox* box = dynamic_cast<CCEditBox*>(form->getChildren()[0]);
    ASSERT_NE(box, nullptr);
    // The unconverted arguments leave a 0 x 0 size, a maximum length of 10 and an empty
    // placeholder.
    EXPECT_TRUE(box->getContentSize().equals(CCSize(0, 0)));
    EXPECT_EQ(box->getMaxLength(), 10);
    EXPECT_STREQ(box->getPlaceHolder(), "");
    EXPECT_EQ(box->getBackgroundSprite(), nullptr) << "the bundle has no search_form.png";
    // Nothing is left pending for the next call.
    EXPECT_EQ(outcome("util.appType()"), "ok:IOS_KY");
}

TEST_F(UtilObjectTest, EditBoxKeepsAHostThatItsLaterArgumentsTakeOutOfItsParent) {
    CCNode* parent = host("parent", 0, 0);
    // In each call the conversion of a later argument, a number or a string, runs after the host
    // has been read and removes `form` from `parent`.
    const char* const calls[] = {
        "util.editBox(cc.size(9, 9), form, {valueOf: function () { leave(); return 4; }}, '')",
        "util.editBox(cc.size(9, 9), form, 4, {toString: function () { leave(); return 'p'; }})",
    };
    for (const char* call : calls) {
        evalToString(
            "var form = cc.Node.create(); parent.addChild(form);"
            "function leave() { form.removeFromParent(); }");
        // After this frame the autorelease pool no longer holds the form, so leave() can release
        // it in the middle of editBox's argument conversion.
        frame();  // the parent is the form's only owner
        EXPECT_EQ(outcome(call), "ok:null") << call;
        // The form stays detached, and the call still completes normally.
        EXPECT_EQ(parent->getChildrenCount(), 0u) << call;
    }
}

TEST_F(UtilObjectTest, ReloadRunsTheCoreScriptAgainIntoTheSameGlobal) {
    // `runs` carries over only if the reload runs main.js in the global it used before.
    writeFile(bundle_ + "/main.js",
              "var runs = (typeof runs === 'number' ? runs : 0) + 1; cc.log('runs ' + runs);");
    EXPECT_EQ(outcome("util.reload()"), "ok:null");
    EXPECT_EQ(scriptLog(), "runs 1");
    EXPECT_EQ(outcome("util.reload()"), "ok:null");
    EXPECT_EQ(scriptLog(), "runs 2");
    // The global the reloads ran in still holds the count from both runs.
    EXPECT_EQ(outcome("runs"), "ok:2");
}

TEST_F(UtilObjectTest, ShowUpdateReplacesTheSceneWithANewUpdateScreenThatEntersAgain) {
    writeFile(bundle_ + "/main.js",
              "var entries = (typeof entries === 'number' ? entries : 0) + 1;"
              "cc.log('entered, entries ' + entries);");
    showScreen();
    // Two frames bring the screen up and let it run main.js, as the log shows.
    frame();
    frame();
    EXPECT_EQ(scriptLog(), "entered, entries 1");
    CCScene* game = CCDirector::sharedDirector()->getRunningScene();

    EXPECT_EQ(outcome("util.showUpdate()"), "ok:null");
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), game) << "only at the next scene switch";
    // The log is cleared so the next check can only see a fresh entry.
    ScriptingCore::log("%s", "");
    frame();
    CCScene* again = CCDirector::sharedDirector()->getRunningScene();
    ASSERT_NE(again, game);
    ASSERT_EQ(again->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<UpdateLayer*>(again->getChildren()[0]), nullptr);
    // This frame lets the new screen enter the game; "entries 1", not 2, shows the earlier global
    // is gone.
    frame();
    // Entering resets the script engine: a fresh global.
    EXPECT_EQ(scriptLog(), "entered, entries 1");
}

TEST_F(UtilObjectTest, SeveralShowUpdateCallsInOneCallbackEnterTheGameAgain) {
    // The server reports version 1.0, matching the version file written in two of the cases.
    server_.setVersion("1.0", "1.0");
    const struct {
        bool versionFile;  // whose check finds nothing new; else none, and no check is asked for
        int calls;
    } cases[] = {{false, 2}, {false, 3}, {true, 2}, {true, 3}};
    // The game has been entered once the last log line is the line from the main.js written by
    // SetUp.
    const auto entered = [] { return scriptLog() == "bundle main.js"; };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.calls) + (c.versionFile ? " calls, version 1.0" : " calls");
        // Whether the file exists decides whether a check is made at all, as the struct's comment
        // describes.
        if (c.versionFile)
            writeFile(bundle_ + "/version.zelvo", "1.0");
        else
            std::filesystem::remove(bundle_ + "/version.zelvo");
        showScreen();
        ASSERT_TRUE(frameUntil(entered)) << what;
        // Cleared so the second frameUntil waits for a new entry, not the one already seen.
        ScriptingCore::log("%s", "");
        std::string calls = "util.showUpdate()";
        // Builds a comma expression that calls showUpdate `calls` times in one evaluation, e.g.
        // three calls joined by ", ".
        for (int i = 1; i < c.calls; ++i)
            calls += ", util.showUpdate()";
        EXPECT_EQ(outcome(calls), "ok:null") << what;
        ASSERT_TRUE(frameUntil(entered)) << what;
    }
}

TEST_F(UtilObjectTest, StatsLogErrorTakesExactlyTheIdAndTheMessage) {
    // The one-argument call throws and writes no record, so only four records are expected.
    EXPECT_EQ(outcome("stats.logError('E1')"), "threw:Invalid number of arguments");
    EXPECT_EQ(outcome("stats.logError('E1', 'boom')"), "ok:undefined");
    EXPECT_EQ(outcome("stats.logEvent('\\u6218')"), "ok:undefined");
    EXPECT_EQ(outcome("stats.logTimedEventBegin('battle')"), "ok:undefined");
    EXPECT_EQ(outcome("stats.logTimedEventEnd('battle')"), "ok:undefined");

    std::vector<nlohmann::json> got;
    // documents_ already ends in a separator.
    std::ifstream in(documents_ + "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        nlohmann::json parsed = nlohmann::json::parse(line);
        // The time field varies from run to run, so it is removed before comparing.
        parsed.erase("time");
        got.push_back(parsed);
    }
    const std::vector<nlohmann::json> expected = {
        {{"op", "logError"}, {"errorId", "E1"}, {"message", "boom"}},
        {{"op", "logEvent"}, {"event", "\xe6\x88\x98"}},
        {{"op", "beginTimedEvent"}, {"event", "battle"}},
        {{"op", "endTimedEvent"}, {"event", "battle"}},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace update_test
