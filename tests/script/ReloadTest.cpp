#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "ScriptTestSupport.h"
#include "jsb_frame.h"
#include "script/ScriptApi.h"

using namespace cocos2d;

namespace {

// What a native would do to restart the scripts from inside a running one.
bool reload(JSContext*, unsigned argc, JS::Value* vp) {
    ScriptingCore::getInstance()->reload();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

void registerReloader(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction functions[] = {{"hit", probeHit, 1, 7}, {"reload", reload, 0, 7}};
    jsb_define_object(cx, global, "reloader", functions);
}

// main.js tells whether the script API is there and whether anything of the old global survived.
const char kMainScript[] =
    "reloader.hit('main ' + typeof socket + ' ' + typeof sqlite + ' ' + typeof leftover);";
const char kMainRan[] = "main object object undefined";

// Each test starts with a running scene that holds `node` and every kind of script schedule, each logging
// its name; frames are 0.1 s long.
class ReloadTest : public testing::Test {
protected:
    void SetUp() override {
        useCallback(registerReloader);
        useCallback(jsb_register_socket);
        std::ofstream(testFolder() + "/bundle/main.js") << kMainScript;
        CCDirector::sharedDirector()->purgeDirector();
        testCore()->reset();
        probeHits().clear();
        ASSERT_EQ(evalToString(
                      "var leftover = 1, scene = cc.Scene.create(), node = cc.Node.create(), target = {},"
                      "    scheduler = cc.Director.getInstance().getScheduler();"
                      "scene.addChild(node); cc.Director.getInstance().runWithScene(scene);"
                      "node.schedule(function () { reloader.hit('schedule'); });"
                      "node.update = function () { reloader.hit('update'); }; node.scheduleUpdate();"
                      "scheduler.scheduleCallbackForTarget(target, function () { reloader.hit('target'); });"
                      "'ready'"),
                  "ready");
        director.frames(2, 0.1);  // the scene runs from the end of the first
        ASSERT_EQ(probeHits().size(), 4u);
        probeHits().clear();
    }

    void TearDown() override { std::remove((testFolder() + "/bundle/main.js").c_str()); }

    DirectorFrames director;
};

}  // namespace

TEST_F(ReloadTest, SchedulesStopAtOnceAndMainRunsOnceOnALaterFrameInANewContext) {
    testCore()->reload();
    // Nothing restarts inside the call: the old global is still there.
    EXPECT_EQ(evalToString("leftover"), "1");
    EXPECT_TRUE(probeHits().empty());
    director.frame(0.1);
    EXPECT_EQ(probeHits(), std::vector<std::string>{kMainRan});
    director.frames(5, 0.1);
    EXPECT_EQ(probeHits(), std::vector<std::string>{kMainRan});
    EXPECT_EQ(evalToString("typeof util + ' ' + typeof cc.TableView"), "object object");
}

// The call that asks for the reload is a script, at times the very schedule callback that reload
// unschedules: it runs to its end, and the restart waits for a later frame.
TEST_F(ReloadTest, AReloadFromARunningScriptWaitsForALaterFrame) {
    const char* const cases[] = {
        "node.schedule(reloadTwice)",
        "node.scheduleOnce(reloadTwice)",
        "node.unscheduleUpdate(); node.update = reloadTwice; node.scheduleUpdate()",
        "scheduler.scheduleCallbackForTarget(target, reloadTwice, 0, 0)",
        "reloadTwice()",
    };
    for (const char* code : cases) {
        SetUp();
        evalToString(
            "function reloadTwice() {"
            "  reloader.hit('before'); reloader.reload(); reloader.reload(); reloader.hit('after');"
            "}");
        evalToString(code);
        director.frames(4, 0.1);
        // The schedules that ran earlier in the same tick are left out.
        const auto from = std::find(probeHits().begin(), probeHits().end(), "before");
        EXPECT_EQ(std::vector<std::string>(from, probeHits().end()),
                  (std::vector<std::string>{"before", "after", kMainRan}))
            << code;
    }
}
