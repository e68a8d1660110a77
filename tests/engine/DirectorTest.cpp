#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "DirectorFrames.h"
#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCApplication.h"
#include "platform/CCEGLView.h"
#include "platform/CCImage.h"
#include "platform/CCRunLoop.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;

namespace {

std::vector<std::string> gLog;

// A scene that writes its life into gLog.
class LoggingScene : public CCScene {
public:
    explicit LoggingScene(const std::string& name) : m_name(name) { init(); }
    ~LoggingScene() override { gLog.push_back(m_name + " destroyed"); }
    static LoggingScene* create(const std::string& name) {
        LoggingScene* s = new LoggingScene(name);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        CCScene::onEnter();
        gLog.push_back(m_name + " enter");
        if (onEntered) onEntered();
    }
    void onExit() override {
        gLog.push_back(m_name + " exit");
        CCScene::onExit();
    }
    void visit() override {
        ++visits;
        if (onVisit) onVisit();
        CCScene::visit();
    }
    std::function<void()> onEntered;
    std::function<void()> onVisit;
    int visits = 0;

private:
    std::string m_name;
};

class Counter : public CCObject {
public:
    explicit Counter(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Counter() override {
        if (m_destroyed) *m_destroyed = true;
    }
    void tick(float dt) {
        deltas.push_back(dt);
        gLog.push_back("tick");
    }
    std::vector<float> deltas;

private:
    bool* m_destroyed;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    void frame(double seconds = 1.0 / 60) { frames.frame(seconds); }

    DirectorFrames frames;
    CCDirector* director = CCDirector::sharedDirector();
    CCRunLoop* loop = CCRunLoop::sharedRunLoop();
};

TEST_F(DirectorTest, DeltaTimeIsTheClockStepUpToTwoTenthsThenOneSixtieth) {
    director->runWithScene(LoggingScene::create("a"));
    Counter* c = new Counter();
    director->getScheduler()->scheduleSelector(schedule_selector(Counter::tick), c, 0, false);
    const struct {
        double step;
        float delta;
    } cases[] = {{1.0 / 60, 1.0f / 60}, {0.1, 0.1f}, {0.2, 0.2f}, {0.2001, 1.0f / 60}, {3.0, 1.0f / 60}, {0, 0}};
    for (const auto& k : cases) {
        frame(k.step);
        EXPECT_FLOAT_EQ(c->deltas.back(), k.delta) << "clock step " << k.step;
    }
    director->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

TEST_F(DirectorTest, FirstDeltaCountsFromTheStartOfTheAnimation) {
    loop->advanceClock(5);  // time before the animation starts does not count
    director->runWithScene(LoggingScene::create("a"));
    Counter* c = new Counter();
    director->getScheduler()->scheduleSelector(schedule_selector(Counter::tick), c, 0, false);
    frame(0.05);
    EXPECT_FLOAT_EQ(c->deltas.at(0), 0.05f);
    director->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

TEST_F(DirectorTest, PausedDirectorDrawsButDoesNotTick) {
    LoggingScene* scene = LoggingScene::create("a");
    director->runWithScene(scene);
    Counter* c = new Counter();
    director->getScheduler()->scheduleSelector(schedule_selector(Counter::tick), c, 0, false);
    frame();
    director->pause();
    frame();
    frame();
    EXPECT_EQ(c->deltas.size(), 1u);
    EXPECT_EQ(scene->visits, 3);
    director->resume();
    frame(0.01);
    ASSERT_EQ(c->deltas.size(), 2u);
    EXPECT_FLOAT_EQ(c->deltas[1], 0.01f);  // the paused time is not a delta
    director->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    LoggingScene* scene = LoggingScene::create("a");
    director->runWithScene(scene);
    frame();
    director->stopAnimation();
    frame();
    EXPECT_EQ(scene->visits, 1);
    director->startAnimation();
    frame();
    EXPECT_EQ(scene->visits, 2);
}

TEST_F(DirectorTest, SceneSwitchHappensAfterTheTickAndReplacesInOrder) {
    Counter* c = new Counter();
    director->getScheduler()->scheduleSelector(schedule_selector(Counter::tick), c, 0, false);
    director->runWithScene(LoggingScene::create("a"));
    EXPECT_TRUE(gLog.empty());  // nothing is entered before the frame's switch
    frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"tick", "a enter"}));

    gLog.clear();
    director->replaceScene(LoggingScene::create("b"));
    EXPECT_TRUE(gLog.empty());
    frame();
    // The old scene is exited and destroyed in the switch, before the new one enters.
    EXPECT_EQ(gLog, (std::vector<std::string>{"tick", "a exit", "a destroyed", "b enter"}));
    EXPECT_EQ(director->getSceneCount(), 1u);
    director->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

TEST_F(DirectorTest, WhatASceneSchedulesOnEnterFirstRunsOnTheNextFrame) {
    LoggingScene* scene = LoggingScene::create("a");
    Counter* c = new Counter();
    scene->onEntered = [this, c] {
        director->getScheduler()->scheduleSelector(schedule_selector(Counter::tick), c, 0, false);
    };
    director->runWithScene(scene);
    frame();
    EXPECT_TRUE(c->deltas.empty());
    frame();
    EXPECT_EQ(c->deltas.size(), 1u);
    director->getScheduler()->unscheduleAllForTarget(c);
    c->release();
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    bool early = false, during = false, aliveInDraw = false;
    (new Counter(&early))->autorelease();  // before the first frame
    LoggingScene* scene = LoggingScene::create("a");
    scene->onEntered = [&] { (new Counter(&during))->autorelease(); };
    scene->onVisit = [&] { aliveInDraw = !during; };
    director->runWithScene(scene);
    frame();
    EXPECT_TRUE(early);
    EXPECT_TRUE(aliveInDraw);
    EXPECT_TRUE(during);
}

TEST_F(DirectorTest, PushAndPopKeepTheSceneBelow) {
    director->runWithScene(LoggingScene::create("a"));
    frame();
    director->pushScene(LoggingScene::create("b"));
    frame();
    EXPECT_EQ(director->getSceneCount(), 2u);
    gLog.clear();
    director->popScene();
    frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"b exit", "b destroyed", "a enter"}));
}

TEST_F(DirectorTest, PurgeCachedDataDropsOnlyTexturesNothingElseHolds) {
    unsigned char pixels[4] = {1, 2, 3, 4};
    CCImage* image = new CCImage();
    ASSERT_TRUE(image->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 1, 1));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    cache->addUIImage(image, "/nonexistent/unused");
    CCTexture2D* held = cache->addUIImage(image, "/nonexistent/held");
    held->retain();
    image->release();
    director->purgeCachedData();
    EXPECT_EQ(cache->textureForKey("/nonexistent/unused"), nullptr);
    EXPECT_EQ(cache->textureForKey("/nonexistent/held"), held);
    held->release();
    cache->removeAllTextures();
}

using DirectorDeathTest = DirectorTest;

TEST_F(DirectorDeathTest, EndingTheDirectorEndsTheProcessWithStatusZero) {
    const struct {
        const char* what;
        std::function<void(CCDirector*)> act;
    } cases[] = {
        {"end", [](CCDirector* d) { d->end(); }},
        {"pop the only scene", [](CCDirector* d) { d->popScene(); }},
        {"pop to level 0", [](CCDirector* d) { d->popToSceneStackLevel(0); }},
    };
    director->runWithScene(LoggingScene::create("a"));
    frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.act(director), ::testing::ExitedWithCode(0), "");
    }
}

class TestApp : public CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        launched = true;
        CCDirector* d = CCDirector::sharedDirector();
        d->setAnimationInterval(1.0 / 30);
        d->runWithScene(LoggingScene::create("app"));
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launched = false;
};

TEST_F(DirectorTest, ApplicationRunLaunchesAndStartsTheFrameTimer) {
    TestApp app;
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
    const unsigned before = director->getTotalFrames();
    const double start = loop->now();
    app.run();
    EXPECT_TRUE(app.launched);
    EXPECT_EQ(director->getTotalFrames(), before);  // run returns before the first frame
    loop->runUntil([&] { return director->getTotalFrames() == before + 30; }, 5);
    EXPECT_NEAR(loop->now() - start, 1.0, 1e-6);  // 30 frames at 1/30 s
    EXPECT_DEATH({ TestApp second; }, "only one");
}

}  // namespace
