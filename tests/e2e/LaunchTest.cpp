// The launch and the life cycle inside one process: the platform calls of the launch in their order, the
// engine it leaves running, the channel's update answers, the controller's orientations, and the
// life-cycle events reaching the director and the audio engine. Each test launches the application,
// which a process does once: ctest runs every test in a process of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AppController.h"
#include "AppDelegate.h"
#include "CCDirector.h"
#include "PlatformCallLog.h"
#include "RootViewController.h"
#include "ScriptingCore.h"
#include "UIKit.h"
#include "UpdateLayer.h"
#include "ZelvoProcess.h"
#include "audio/SimpleAudioEngine.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCRunLoop.h"
#include "platform/linux/CCFileUtilsIOS.h"

using namespace cocos2d;
using CocosDenshion::SimpleAudioEngine;
using testing::Contains;

namespace {

class LaunchTest : public testing::Test {
protected:
    void SetUp() override {
        static bool launched = false;
        if (launched)
            GTEST_SKIP() << "the application launches once a process; ctest runs each test alone";
        launched = true;
        const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
        CCFileUtilsIOS* files = static_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
        files->setBundleRoot(bundle);
        files->setDocumentsPath(folder.path() + "/Documents");
        NSSetDocumentDirectory(folder.path() + "/Documents");
        NSBundle::mainBundle()->setBundleIdentifier("com.example.game");
        NSBundle::mainBundle()->setInfoDictionaryValue("CFBundleVersion", "7.2");
        CCRunLoop::sharedRunLoop()->setClockMode(CCRunLoop::kClockFast);
        PlatformCallLog::setRecording(true);
    }

    // Launches, calls `afterLaunch` on the first turn after the launch, then `whileRunning` on every turn
    // of a 60-a-second timer until it returns true (at most 600 times), and terminates.
    void launch(const std::function<void()>& afterLaunch, const std::function<bool()>& whileRunning) {
        CCRunLoop* loop = CCRunLoop::sharedRunLoop();
        int turns = 0;
        int timer = 0;
        loop->post([&] {
            loop->post([&] {
                afterLaunch();
                timer = loop->addTimer(1.0 / 60, [&] {
                    if (turns >= 0 && (whileRunning() || ++turns == 600)) {
                        turns = -1;
                        UIApplication::sharedApplication()->terminate();
                    }
                });
            });
        });
        char name[] = "zelvo";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(UIApplicationMain(1, argv, nullptr, "AppController"), 0);
        loop->removeTimer(timer);
    }

    static AppController* controller() {
        return static_cast<AppController*>(UIApplication::sharedApplication()->delegate());
    }

    e2e::TempFolder folder;
};

class LaunchOrderTest : public LaunchTest, public testing::WithParamInterface<const char*> {};

TEST_P(LaunchOrderTest, AsksThePlatformInOrderAndRunsTheUpdateScreen) {
    const bool beforeSix = std::string(GetParam()) < "6";
    UIDevice::currentDevice()->setSystemVersion(GetParam());
    std::vector<std::string> calls;
    extension::UpdateLayer* firstLayer = nullptr;
    unsigned int layerReferences = 0;
    launch(
        [&] {
            calls = PlatformCallLog::calls();
            CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
            ASSERT_NE(scene, nullptr);
            ASSERT_EQ(scene->getChildrenCount(), 1u);
            firstLayer = dynamic_cast<extension::UpdateLayer*>(scene->getChildren()[0]);
            layerReferences = scene->getChildren()[0]->retainCount();
        },
        [] { return true; });

    std::vector<std::string> expected = {
        "deliver didFinishLaunchingWithOptions",
        "ChannelUpdateChecker create",
        "ChannelUpdateChecker setDelegate delegate",
        "ChannelUpdateChecker setTimeout 5",
        "NSLog bundle id: com.example.game  version: 7.2",
        "ChannelUpdateChecker check com.example.game 7.2",
        "UIWindow initWithFrame {{0, 0}, {320, 480}}",
        "EAGLView viewWithFrame {{0, 0}, {320, 480}} EAGLColorFormatRGBA8 0x81A5 0 null 0 0",
        "UIViewController init",
        "ChannelAccountService create",
        "ChannelAccountService setDelegate delegate",
        "UINavigationController initWithRootViewController RootViewController",
        "UINavigationController setNavigationBarHidden 1",
        "RootViewController setWantsFullScreenLayout 1",
        "RootViewController setView EAGLView",
        "UIWindow setRootViewController UINavigationController",
        "UIWindow makeKeyAndVisible",
        "UIApplication setStatusBarHidden 1",
        "deliver viewDidAppear RootViewController",
        "deliver applicationDidBecomeActive",
    };
    if (beforeSix)
        expected.insert(expected.begin() + 15, "UIWindow addSubview UIView");
    // The platform's own answers (orientation, the views its containers adopt) may lie between.
    std::vector<std::string> launchCalls;
    for (const std::string& call : calls) {
        if (std::find(expected.begin(), expected.end(), call) != expected.end())
            launchCalls.push_back(call);
    }
    EXPECT_EQ(launchCalls, expected);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIWindow addSubview UIView"), beforeSix ? 1 : 0);

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_NE(firstLayer, nullptr);
    // The scene holds the only reference.
    EXPECT_EQ(layerReferences, 1u);
    EXPECT_NE(ScriptingCore::getInstance()->getGlobalContext(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SystemVersions, LaunchOrderTest, testing::Values("6.1", "5.1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string("System") + (info.param[0] == '5' ? "Five" : "Six");
                         });

struct CheckerCase {
    const char* name;
    ChannelUpdateAnswer answer;
    bool installs;
    const char* log;  // the platform log line it leads to, or null
};

void PrintTo(const CheckerCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateAnswerTest : public LaunchTest, public testing::WithParamInterface<CheckerCase> {};

TEST_P(UpdateAnswerTest, NewerAsksToInstallAndAnErrorIsOnlyLogged) {
    ChannelUpdateChecker::setAnswer(GetParam().answer);
    bool answered = false;
    bool installRequested = false;
    std::vector<std::string> calls;
    launch([] {},
           [&] {
               calls = PlatformCallLog::calls();
               answered = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
                              return call.compare(0, 8, "deliver ") == 0 &&
                                     (call.find("checkResult") != std::string::npos ||
                                      call.find("happenError") != std::string::npos);
                          }) != calls.end();
               installRequested = controller()->updateSdk()->installRequested();
               return answered;
           });

    ASSERT_TRUE(answered);
    EXPECT_EQ(installRequested, GetParam().installs);
    std::vector<std::string> failures;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(failures),
                 [](const std::string& call) { return call.compare(0, 14, "NSLog KY Updat") == 0; });
    EXPECT_EQ(failures, GetParam().log != nullptr ? std::vector<std::string>{GetParam().log}
                                                  : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    testing::Values(CheckerCase{"Latest", {ChannelUpdateAnswer::kLatest, ""}, false, nullptr},
                    CheckerCase{"Newer", {ChannelUpdateAnswer::kNewer, ""}, true, nullptr},
                    CheckerCase{"Error",
                                {ChannelUpdateAnswer::kError, "offline"},
                                false,
                                "NSLog KY Update Failed... offline"}),
    [](const testing::TestParamInfo<CheckerCase>& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, RootControllerTurnsToLandscapeAndIsTheCurrentInstanceOnceShown) {
    EXPECT_EQ(RootViewController::currentInstance(), nullptr);
    std::shared_ptr<RootViewController> current;
    std::shared_ptr<RootViewController> made;
    UIInterfaceOrientation orientation = UIInterfaceOrientationPortrait;
    launch(
        [&] {
            current = RootViewController::currentInstance();
            made = controller()->viewController();
            orientation = UIApplication::sharedApplication()->statusBarOrientation();
        },
        [] { return true; });

    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, made);
    EXPECT_EQ(orientation, UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(current->supportedInterfaceOrientations(), 24u);
    const bool accepted[] = {false, false, true, true};
    for (int o = UIInterfaceOrientationPortrait; o <= UIInterfaceOrientationLandscapeLeft; ++o)
        EXPECT_EQ(current->shouldAutorotateToInterfaceOrientation(static_cast<UIInterfaceOrientation>(o)),
                  accepted[o - 1])
            << o;
    EXPECT_EQ(current->userSdk()->delegate(), current.get());
}

TEST_F(LaunchTest, BackgroundStopsFramesAndSoundAndTheForegroundBringsThemBack) {
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    CCDirector* director = CCDirector::sharedDirector();
    unsigned int effect = 0;
    struct Seen {
        bool animating, music, effect;
    };
    std::vector<Seen> seen;
    launch(
        [&] {
            audio->playBackgroundMusic("music.mp3", true);
            effect = audio->playEffect("loop.wav", true);
            UIApplication::sharedApplication()->simulateEnterBackground();
        },
        [&] {
            seen.push_back(
                {director->isAnimating(), audio->isBackgroundMusicPlaying(), audio->isEffectPlaying(effect)});
            if (seen.size() == 1)
                UIApplication::sharedApplication()->simulateEnterForeground();
            return seen.size() == 2;
        });

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].animating);
    EXPECT_FALSE(seen[0].music);
    EXPECT_FALSE(seen[0].effect);
    EXPECT_TRUE(seen[1].animating);
    EXPECT_TRUE(seen[1].music);
    EXPECT_TRUE(seen[1].effect);
    EXPECT_FALSE(director->isPaused());
}

}  // namespace
