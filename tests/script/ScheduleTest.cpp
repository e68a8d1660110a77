#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <js/GCAPI.h>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "ScriptTestSupport.h"
#include "jsb_frame.h"
#include "jsb_script_extensions.h"

using namespace cocos2d;

namespace {

void registerProbe(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction functions[] = {{"hit", probeHit, 1, 7}};
    jsb_define_object(cx, global, "probe", functions);
}

// A native timer that resets the script engine from inside a tick.
class Resetter : public CCObject {
public:
    void tick(float) { testCore()->reset(); }
};

size_t count(const std::string& text) {
    size_t n = 0;
    for (const std::string& h : probeHits()) {
        n += h == text;
    }
    return n;
}

JSObject* scriptObject(const char* name) {
    JSContext* cx = testCore()->getGlobalContext();
    JS::RootedValue value(cx);
    JS::RootedObject global(cx, testCore()->getGlobalObject());
    return JS_GetProperty(cx, global, name, &value) && value.isObject() ? &value.toObject() : nullptr;
}

// Each test starts with a running scene that holds `node`; frames are 0.1 s long.
class ScheduleTest : public testing::Test {
protected:
    void SetUp() override {
        useCallback(registerProbe);
        CCDirector::sharedDirector()->purgeDirector();
        testCore()->reset();
        probeHits().clear();
        ASSERT_EQ(
            evalToString("var scene = cc.Scene.create(), node = cc.Node.create(), target = {},"
                         "    scheduler = cc.Director.getInstance().getScheduler();"
                         "scene.addChild(node); cc.Director.getInstance().runWithScene(scene);"
                         "function f(dt) { probe.hit(this === node || this === target ? 'f' : 'bad this'); }"
                         "function g() { probe.hit('g'); }"
                         "'ready'"),
            "ready");
        frame();
    }

    void frame() { director.frame(0.1); }
    void frames(int n) { director.frames(n, 0.1); }

    DirectorFrames director;
};

}  // namespace

TEST_F(ScheduleTest, SchedulesFireByIntervalRepeatDelayAndUpdate) {
    const struct {
        const char* code;
        size_t callsInTenFrames;
    } cases[] = {
        {"node.schedule(f)", 10},
        {"node.schedule(f, 0.15)", 5},
        {"node.schedule(f, 0.15, 2)", 3},
        {"node.schedule(f, 0.15, 1, 0.35)", 2},
        {"node.schedule(f, 0.15, cc.REPEAT_FOREVER, 0.35)", 4},
        {"node.scheduleOnce(f, 0.25)", 1},
        {"node.scheduleOnce(f)", 1},
        {"node.update = f; node.scheduleUpdate(); node.scheduleUpdate()", 10},
        {"node.schedule(f); node.schedule(f, 0.15)", 5},  // the same function only changes its timing
        {"scheduler.scheduleCallbackForTarget(target, f, 0.15)", 5},
        {"scheduler.scheduleCallbackForTarget(target, f, 0, 2, 0.25)", 3},
        {"scheduler.scheduleCallbackForTarget(target, f, 0, cc.REPEAT_FOREVER, 0, true)", 0},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_EQ(evalToString((std::string(c.code) + "; 'scheduled'").c_str()), "scheduled") << c.code;
        frames(10);
        EXPECT_EQ(count("f"), c.callsInTenFrames) << c.code;
        EXPECT_EQ(count("bad this"), 0u) << c.code;
    }
}

TEST_F(ScheduleTest, BothTablesListEveryScheduleUntilItGoes) {
    evalToString(
        "node.schedule(f, 1); node.update = g; node.scheduleUpdate();"
        "scheduler.scheduleCallbackForTarget(node, g, 1); scheduler.scheduleCallbackForTarget(target, f, 1)");
    EXPECT_EQ(JSScheduleWrapper::getTargetsForObject(scriptObject("node")).size(), 3u);
    EXPECT_EQ(JSScheduleWrapper::getTargetsForObject(scriptObject("target")).size(), 1u);
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("f")).size(), 2u);
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).size(), 2u);

    const struct {
        const char* code;
        size_t nodeWrappers;
    } removals[] = {
        // A schedule is its object and function, whichever binding made it.
        {"node.unschedule(g)", 2},
        {"scheduler.unscheduleCallbackForTarget(node, g)", 2},
        {"scheduler.unscheduleCallbackForTarget(node, f)", 1},
        {"node.unscheduleUpdate()", 0},
    };
    for (const auto& r : removals) {
        evalToString(r.code);
        EXPECT_EQ(JSScheduleWrapper::getTargetsForObject(scriptObject("node")).size(), r.nodeWrappers)
            << r.code;
    }
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).size(), 0u);
    frames(30);
    EXPECT_EQ(count("g"), 0u);
    EXPECT_EQ(count("f"), 3u);  // the target's

    // A once schedule leaves the tables when it has run.
    evalToString("node.scheduleOnce(g)");
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).size(), 1u);
    frame();
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).size(), 0u);
}

TEST_F(ScheduleTest, AScheduleIsFoundByItsObjectAndItsFunctionTogether) {
    // The node holds more schedules than h, so h's own list is the one searched.
    evalToString(
        "function h() { probe.hit(this === node ? 'h node' : 'h target'); }"
        "node.schedule(f, 1); node.schedule(g, 1); scheduler.scheduleCallbackForTarget(target, h, 1);"
        "node.unschedule(h); node.schedule(h, 1)");
    frames(10);
    EXPECT_EQ(count("h node"), 1u);
    EXPECT_EQ(count("h target"), 1u);
}

TEST_F(ScheduleTest, SchedulesAreFoundAfterTheCollectorMovesTheirObjects) {
    evalToString(
        "var moved = {}, h = function () { probe.hit('h'); };"
        "scheduler.scheduleCallbackForTarget(moved, h); node.schedule(h)");
    JSObject* before = scriptObject("moved");
    JSContext* cx = testCore()->getGlobalContext();
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    ASSERT_NE(scriptObject("moved"), before);  // out of the nursery (addresses compared only)
    EXPECT_EQ(JSScheduleWrapper::getTargetsForObject(scriptObject("moved")).size(), 1u);
    EXPECT_EQ(JSScheduleWrapper::getTargetsForFunction(scriptObject("h")).size(), 2u);
    evalToString("scheduler.unscheduleCallbackForTarget(moved, h); node.unschedule(h)");
    frame();
    EXPECT_EQ(count("h"), 0u);
}

TEST_F(ScheduleTest, NodeSchedulesRunWhileTheNodeRunsAndStopWhenItGoes) {
    evalToString(
        "var offstage = cc.Node.create(); offstage.retain(); offstage.schedule(g);"
        "offstage.update = g; offstage.scheduleUpdate()");
    frames(3);
    EXPECT_TRUE(probeHits().empty());

    evalToString("scene.addChild(offstage)");
    frames(3);
    EXPECT_EQ(count("g"), 6u);

    evalToString("offstage.removeFromParent(false)");
    frames(3);
    EXPECT_EQ(count("g"), 6u);

    // Given up by the script and by its parent: the native goes, and its schedules with it.
    evalToString("scene.addChild(offstage); offstage.release(); offstage.removeFromParent()");
    frames(3);
    EXPECT_EQ(count("g"), 6u);
    EXPECT_EQ(outcome("offstage.getTag()"), "threw:Invalid Native Object");
    EXPECT_TRUE(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).empty());
}

TEST_F(ScheduleTest, NoScheduleCallsIntoAContextThatIsGone) {
    const char* const code =
        "node.schedule(f); node.update = f; node.scheduleUpdate(); "
        "scheduler.scheduleCallbackForTarget(target, f)";
    for (const bool leftOutOfTheTables : {false, true}) {
        SetUp();
        evalToString(code);
        std::vector<JSScheduleWrapper*> wrappers =
            JSScheduleWrapper::getTargetsForObject(scriptObject("node"));
        const std::vector<JSScheduleWrapper*> more =
            JSScheduleWrapper::getTargetsForObject(scriptObject("target"));
        wrappers.insert(wrappers.end(), more.begin(), more.end());
        ASSERT_EQ(wrappers.size(), 3u);
        if (leftOutOfTheTables) {
            JSScheduleWrapper::removeAllTargets();
            EXPECT_TRUE(JSScheduleWrapper::getTargetsForObject(scriptObject("node")).empty());
        }
        frame();
        EXPECT_FALSE(probeHits().empty()) << code;
        probeHits().clear();

        testCore()->reset();
        // Stopped, not only silent: the scheduler holds none of them any more (addresses compared only).
        CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
        for (JSScheduleWrapper* wrapper : wrappers) {
            EXPECT_FALSE(scheduler->isScheduled(schedule_selector(JSScheduleWrapper::scheduleFunc), wrapper));
            EXPECT_FALSE(scheduler->hasUpdate(wrapper));
        }
        frames(5);
        EXPECT_TRUE(probeHits().empty()) << code;
        EXPECT_EQ(evalToString("1 + 1"), "2");
        testCore()->cleanup();
        frames(2);
        testCore()->start();
        EXPECT_TRUE(probeHits().empty()) << code;
    }

    // A native timer that resets within a tick: the script schedules after it in that tick stay silent.
    SetUp();
    Resetter* resetter = new Resetter();
    CCDirector::sharedDirector()->getScheduler()->scheduleSelector(schedule_selector(Resetter::tick),
                                                                   resetter, 0, false);
    evalToString("node.schedule(f); scheduler.scheduleCallbackForTarget(target, f)");
    frames(3);
    EXPECT_TRUE(probeHits().empty());
    CCDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(resetter);
    resetter->release();
}

TEST_F(ScheduleTest, AScheduleMadeAgainInsideItsOwnCallback) {
    const struct {
        const char* code;
        size_t callsInSixtyFrames;
    } cases[] = {
        {"node.update = function () {"
         "    probe.hit('f'); if (++n == 3) { this.unscheduleUpdate(); this.scheduleUpdate(); } };"
         "node.scheduleUpdate()",
         60},
        {"node.schedule(function h() {"
         "    probe.hit('f'); if (++n == 3) { this.unschedule(h); this.schedule(h); } })",
         60},
        {"scheduler.scheduleCallbackForTarget(target, function h() {"
         "    probe.hit('f'); if (++n == 3) {"
         "        scheduler.unscheduleCallbackForTarget(target, h);"
         "        scheduler.scheduleCallbackForTarget(target, h); } })",
         60},
        // The scheduler drops a one-shot timer once its callback returns, armed again or not.
        {"node.scheduleOnce(function h() { probe.hit('f'); this.scheduleOnce(h); })", 1},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_EQ(evalToString((std::string("var n = 0; ") + c.code + "; 'scheduled'").c_str()), "scheduled")
            << c.code;
        frames(60);
        EXPECT_EQ(count("f"), c.callsInSixtyFrames) << c.code;
    }
}

TEST_F(ScheduleTest, ANodeFreedWhileItsUpdateIsReadSchedulesNothing) {
    evalToString("var doomed = cc.Node.create(); scene.addChild(doomed)");
    frame();  // the node's only holder is now its parent
    EXPECT_EQ(evalToString("Object.defineProperty(doomed, 'update', {"
                           "    get: function () { this.removeFromParent(); return g; } });"
                           "doomed.scheduleUpdate(); 'scheduled'"),
              "scheduled");
    frames(3);
    EXPECT_EQ(count("g"), 0u);
    EXPECT_EQ(outcome("doomed.getTag()"), "threw:Invalid Native Object");
    EXPECT_TRUE(JSScheduleWrapper::getTargetsForFunction(scriptObject("g")).empty());
}

TEST_F(ScheduleTest, AFailingCallbackIsReportedAndTheEngineGoesOn) {
    evalToString(
        "node.schedule(function () { probe.hit('before'); throw new Error('tick failed'); });"
        "node.schedule(g)");
    frame();
    EXPECT_NE(std::string(ScriptingCore::getLastReport()).find("tick failed"), std::string::npos)
        << ScriptingCore::getLastReport();
    EXPECT_FALSE(JS_IsExceptionPending(testCore()->getGlobalContext()));
    frame();
    EXPECT_EQ(count("before"), 2u);
    EXPECT_EQ(count("g"), 2u);
    EXPECT_EQ(evalToString("node.setTag(4), node.getTag()"), "4");
}

TEST_F(ScheduleTest, RejectedScheduleCalls) {
    const struct {
        const char* call;
        const char* outcome;
    } cases[] = {
        {"node.schedule()", "threw:Invalid number of arguments"},
        {"node.schedule(f, 1, 1, 1, 1)", "threw:Invalid number of arguments"},
        {"node.schedule('f')", "threw:Error processing arguments"},
        {"node.schedule(f, NaN)", "threw:Error processing arguments"},
        {"node.scheduleOnce.call({}, f)", "threw:Invalid Native Object"},
        {"scheduler.scheduleCallbackForTarget(5, f)", "threw:Error processing arguments"},
        {"scheduler.scheduleCallbackForTarget.call(node, target, f)", "threw:Invalid Native Object"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();  // the error lines
        const std::string result = outcome(c.call);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.outcome) << c.call;
    }
    frames(2);
    EXPECT_TRUE(probeHits().empty());
}
