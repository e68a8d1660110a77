/*
 * Tests the platform layer's application life cycle against a launch written the way the game's
 * shell does it. GameViewController and ShellLaunch replay that launch: the update check first,
 * then the window, the GL view, the navigation controller and the root controller; ShellLaunch
 * records each update answer and notes whether it came before launch() returned. The fixture sets
 * the bundle identity, the system version and the checker's canned answer, and turns on
 * PlatformCallLog so that tests can compare the recorded platform calls in order. Each test hands
 * its steps to TestApplication.run, then checks delegate events, when answers and appearances are
 * delivered, memory warnings, calls from other threads and the refusal of unknown class names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlatformCallLog.h"
#include "TestApplication.h"
#include "UIKit.h"
#include "platform/CCRunLoop.h"

namespace {

// The game's root controller as the shell writes it: landscape only, with the account service.
class GameViewController : public UIViewController, public ChannelAccountServiceDelegate {
public:
    // Registering in the constructor places the account service's create and setDelegate calls
    // right after "UIViewController init" in the expected launch log.
    GameViewController() { accounts.setDelegate(this); }
    // The name the call log uses for this controller, as in "RootViewController setView EAGLView".
    const char* className() const override { return "RootViewController"; }
    // Landscape only: the launch test expects the window to end in
    // UIInterfaceOrientationLandscapeRight.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation o) const override {
        return UIInterfaceOrientationIsLandscape(o);
    }
    unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskLandscape; }
    // Tests expect exactly one appearance per launch, and none yet at the moment makeKeyAndVisible
    // returns.
    void viewDidAppear(bool) override { ++appearances; }

    ChannelAccountService accounts;
    int appearances = 0;
};

// The shell's platform-side launch, step by step, and its update-checker answers.
struct ShellLaunch : ChannelUpdateCheckerDelegate {
    // The order of these steps is the order the launch test's expected call list spells out, so
    // moving a step changes that list; the check starts before the window exists, yet its answer
    // must wait until launch has returned.
    void launch() {
        checker = std::make_unique<ChannelUpdateChecker>();
        checker->setDelegate(this);
        checker->setTimeout(5);
        NSBundle* bundle = NSBundle::mainBundle();
        const std::string identifier = bundle->bundleIdentifier();
        const std::string version = bundle->objectForInfoDictionaryKey("CFBundleVersion");
        NSLog("bundle id: %s  version: %s", identifier.c_str(), version.c_str());
        checker->check(identifier, version);

        window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        glView = EAGLView::viewWithFrame(window->bounds(), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16, false,
                                         nullptr, false, 0);
        root = std::make_shared<GameViewController>();
        navigation = std::make_shared<UINavigationController>(root);
        navigation->setNavigationBarHidden(true);
        root->setWantsFullScreenLayout(true);
        root->setView(glView);
        // Before 6.0 the navigation view is also added by hand; setRootViewController must then
        // add no second copy, which the launch test checks by counting the window's subviews.
        if (UIDevice::currentDevice()->systemVersionFloat() < 6.0f)
            window->addSubview(navigation->view());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        UIApplication::sharedApplication()->setStatusBarHidden(true);
        // Set last, so an answer delivered from inside launch() would be recorded with " during
        // launch"; the tests expect no such answer.
        launched = true;
    }
    // A NO answer asks the checker to install; the update test expects the install call and its
    // log line right after the delivery.
    void checkResult(bool isLatest) override {
        answers.push_back(std::string(isLatest ? "YES" : "NO") + (launched ? "" : " during launch"));
        if (!isLatest)
            checker->install();
    }
    void happenError(const std::string& error) override {
        answers.push_back("error " + error + (launched ? "" : " during launch"));
    }

    // Held by unique_ptr so a test can destroy the checker while its answer is still pending.
    std::unique_ptr<ChannelUpdateChecker> checker;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<EAGLView> glView;
    std::shared_ptr<GameViewController> root;
    std::shared_ptr<UINavigationController> navigation;
    bool launched = false;
    std::vector<std::string> answers;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The launch test expects these values back in the NSLog and check entries.
        NSBundle::mainBundle()->setBundleIdentifier("com.example.cards");
        NSBundle::mainBundle()->setInfoDictionaryValue("CFBundleVersion", "1.2.3");
        UIDevice::currentDevice()->setSystemVersion("6.1");
        // A default answer, which the launch test expects delivered as "checkResult 1".
        ChannelUpdateChecker::setAnswer(ChannelUpdateAnswer{});
        PlatformCallLog::clear();
        PlatformCallLog::setRecording(true);
    }
    // Recording is on only while a test runs; SetUp clears the log before switching it on.
    void TearDown() override { PlatformCallLog::setRecording(false); }

    // The record from the first entry equal to `from` on.
    static std::vector<std::string> callsFrom(const std::string& from) {
        // If `from` was never recorded, find gives end() and the result is empty, so a comparison
        // with a non-empty list fails.
        const std::vector<std::string> calls = PlatformCallLog::calls();
        auto it = std::find(calls.begin(), calls.end(), from);
        return std::vector<std::string>(it, calls.end());
    }

    TestApplication app;
};

TEST_F(ApplicationTest, LaunchByNameMakesThePlatformCallsInOrderThenShowsTheRootAndBecomesActive) {
    // Once with 6.1 and once with 5.1.1, to cover both branches of the version check in launch().
    for (const char* systemVersion : {"6.1", "5.1.1"}) {
        SCOPED_TRACE(systemVersion);
        PlatformCallLog::clear();
        UIDevice::currentDevice()->setSystemVersion(systemVersion);
        // A plain string comparison: "5.1.1" < "6" is true, and "6.1" < "6" is false because "6"
        // is a prefix of "6.1".
        const bool before6 = std::string(systemVersion) < "6";
        TestApplication run;
        ShellLaunch shell;
        // The launch runs inside the didFinishLaunchingWithOptions delivery; although terminate is
        // asked for at once, the expected list still shows the root appearing, the app becoming
        // active and the check result before applicationWillTerminate, and run returns 0.
        ASSERT_EQ(run.run([&](UIApplication* application) {
            shell.launch();
            application->terminate();
        }),
                  0);

        std::vector<std::string> expected = {
            "deliver didFinishLaunchingWithOptions",
            "ChannelUpdateChecker create",
            "ChannelUpdateChecker setDelegate delegate",
            "ChannelUpdateChecker setTimeout 5",
            "NSLog bundle id: com.example.cards  version: 1.2.3",
            "ChannelUpdateChecker check com.example.cards 1.2.3",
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
            "UIWindow interfaceOrientation 3",
            "deliver viewDidAppear UINavigationController",
            "deliver viewDidAppear RootViewController",
            "deliver applicationDidBecomeActive",
            "deliver checkResult 1",
            "deliver applicationWillTerminate",
        };
        // On the pre-6 path the one extra call, addSubview, comes just before
        // setRootViewController.
        if (before6) {
            expected.insert(std::find(expected.begin(), expected.end(),
                                      "UIWindow setRootViewController UINavigationController"),
                            "UIWindow addSubview UIView");
        }
        EXPECT_EQ(PlatformCallLog::calls(), expected);
        EXPECT_EQ(run.events,
                  (std::vector<std::string>{"didFinishLaunchingWithOptions", "applicationDidBecomeActive",
                                            "applicationWillTerminate"}));

        // One copy of the navigation view in the window on both paths, holding the GL view.
        ASSERT_EQ(shell.window->subviews().size(), 1u);
        EXPECT_EQ(shell.window->subviews()[0], shell.navigation->view());
        ASSERT_EQ(shell.navigation->view()->subviews().size(), 1u);
        EXPECT_EQ(shell.navigation->view()->subviews()[0], shell.glView);
        EXPECT_EQ(shell.root->appearances, 1);
        EXPECT_EQ(EAGLView::sharedEGLView(), shell.glView);
        EXPECT_EQ(shell.window->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
        EXPECT_TRUE(shell.window->isKeyWindow());
        // Once run has returned, no shared application is left.
        EXPECT_EQ(UIApplication::sharedApplication(), nullptr);
    }
}

TEST_F(ApplicationTest, UpdateAnswerArrivesOnALaterTurnAfterTheLaunch) {
    const struct {
        ChannelUpdateAnswer answer;
        const char* delivered;
        const char* seen;
        bool install;
    } cases[] = {
        {{ChannelUpdateAnswer::kLatest, ""}, "deliver checkResult 1", "YES", false},
        {{ChannelUpdateAnswer::kNewer, ""}, "deliver checkResult 0", "NO", true},
        {{ChannelUpdateAnswer::kError, "network down"},
         "deliver happenError network down",
         "error network down",
         false},
    };
    // Each case gets its own shell and application, with the canned answer set before check is
    // called.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        PlatformCallLog::clear();
        ChannelUpdateChecker::setAnswer(c.answer);
        ShellLaunch shell;
        TestApplication run;
        run.run([&](UIApplication* application) {
            shell.launch();
            application->terminate();
        });
        // Exactly one answer and without " during launch": it arrives on a later turn, after
        // launch() has returned.
        EXPECT_EQ(shell.answers, std::vector<std::string>{c.seen});
        EXPECT_EQ(shell.checker->installRequested(), c.install);
        std::vector<std::string> expected = {"deliver applicationDidBecomeActive", c.delivered};
        if (c.install)
            expected.push_back("ChannelUpdateChecker install");
        if (c.install)
            expected.push_back("NSLog ChannelUpdateChecker: installing the newer version was requested");
        expected.push_back("deliver applicationWillTerminate");
        // The answer is delivered after applicationDidBecomeActive and before termination, with
        // the install entries between them only for a NO.
        EXPECT_EQ(callsFrom("deliver applicationDidBecomeActive"), expected);
    }
}

TEST_F(ApplicationTest, CheckerDestroyedBeforeItsAnswerGivesNone) {
    ShellLaunch shell;
    shell.checker = std::make_unique<ChannelUpdateChecker>();
    shell.checker->setDelegate(&shell);
    shell.checker->check("com.example.cards", "1.0");
    // The checker is destroyed while its check is pending; the posted flag below keeps the run
    // loop turning, and afterwards the shell must have received nothing.
    shell.checker.reset();
    bool drained = false;
    cocos2d::CCRunLoop::sharedRunLoop()->post([&] { drained = true; });
    ASSERT_TRUE(cocos2d::CCRunLoop::sharedRunLoop()->runUntil([&] { return drained; }, 10));
    EXPECT_TRUE(shell.answers.empty());
}

TEST_F(ApplicationTest, UnknownClassNamesAreRefused) {
    const struct {
        const char* principal;
        const char* delegate;
        const char* line;
    } cases[] = {
        {nullptr, "NoSuchDelegate",
         "UIApplicationMain: no application delegate class named \"NoSuchDelegate\""},
        {nullptr, nullptr, "UIApplicationMain: no application delegate class named \"\""},
        {"MyApplication", "TestApplicationDelegate",
         "UIApplicationMain: unknown principal class \"MyApplication\""},
    };
    for (const auto& c : cases) {
        PlatformCallLog::clear();
        // Each refusal returns 1 and leaves exactly one NSLog line; a null delegate name is
        // reported as an empty name.
        EXPECT_EQ(UIApplicationMain(0, nullptr, c.principal, c.delegate), 1);
        EXPECT_EQ(PlatformCallLog::calls(), std::vector<std::string>{std::string("NSLog ") + c.line});
    }
}

using Step = void (UIApplication::*)();

TEST_F(ApplicationTest, LifeCycleEventsFollowTheIosOrderFromEachState) {
    // Member-function pointers, so each case can list entry points to replay in order.
    const Step resign = &UIApplication::simulateResignActive, activate = &UIApplication::simulateBecomeActive,
               background = &UIApplication::simulateEnterBackground,
               foreground = &UIApplication::simulateEnterForeground, terminate = &UIApplication::terminate;
    const std::string R = "applicationWillResignActive", A = "applicationDidBecomeActive",
                      B = "applicationDidEnterBackground", F = "applicationWillEnterForeground";
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"background then foreground", {background, foreground}, {R, B, F, A}},
        {"resign then activate", {resign, activate}, {R, A}},
        {"resign, background, activate", {resign, background, activate}, {R, B, F, A}},
        {"repeats change nothing",
         {background, background, resign, foreground, foreground, activate},
         {R, B, F, A}},
        {"active already", {foreground, activate}, {}},
        {"nothing after terminate", {terminate, background, foreground}, {}},
    };
    // Every case starts from the active state the launch reaches: going to the background from
    // active passes through resign, repeated calls and foreground while active add nothing, and
    // after terminate nothing more is delivered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApplication run;
        run.run([&](UIApplication* application) {
            for (Step step : c.steps)
                (application->*step)();
            // In the last case this terminate is a repeat and must add no second
            // applicationWillTerminate.
            application->terminate();
        });
        std::vector<std::string> expected = {"didFinishLaunchingWithOptions", A};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        expected.push_back("applicationWillTerminate");
        EXPECT_EQ(run.events, expected);
    }
}

TEST_F(ApplicationTest, MemoryWarningReachesTheDelegateThenEveryShownControllerRootFirst) {
    ShellLaunch shell;
    app.run([&](UIApplication* application) {
        shell.launch();
        application->simulateMemoryWarning();
        application->terminate();
    });
    // The delegate first, then the navigation controller, then its root controller.
    EXPECT_EQ(callsFrom("deliver applicationDidReceiveMemoryWarning"),
              (std::vector<std::string>{"deliver applicationDidReceiveMemoryWarning",
                                        "deliver didReceiveMemoryWarning UINavigationController",
                                        "deliver didReceiveMemoryWarning RootViewController",
                                        "deliver applicationWillTerminate"}));
}

TEST_F(ApplicationTest, EntryPointsFromAnotherThreadAreDeliveredOnTheMainThread) {
    std::thread host;
    app.run([&](UIApplication* application) {
        // The host thread calls the entry points itself; app.allOnMainThread records that every
        // delegate event still ran on the main thread, in the usual order.
        host = std::thread([application] {
            application->simulateEnterBackground();
            application->simulateEnterForeground();
            application->terminate();
        });
    });
    // The host's terminate is what lets run return, so the thread is joined only afterwards.
    host.join();
    EXPECT_TRUE(app.allOnMainThread);
    EXPECT_EQ(app.events,
              (std::vector<std::string>{"didFinishLaunchingWithOptions", "applicationDidBecomeActive",
                                        "applicationWillResignActive", "applicationDidEnterBackground",
                                        "applicationWillEnterForeground", "applicationDidBecomeActive",
                                        "applicationWillTerminate"}));
}

TEST_F(ApplicationTest, WindowShownAfterTheLaunchShowsItsRootOnALaterTurn) {
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    auto root = std::make_shared<GameViewController>();
    int appearancesRightAfterTheCall = -1;
    app.run([&](UIApplication* application) {
        // Posted so it runs after the launch; appearance comes on a later turn, so the count is 0
        // right after makeKeyAndVisible and 1 once run returns.
        cocos2d::CCRunLoop::sharedRunLoop()->post([&, application] {
            window->setRootViewController(root);
            window->makeKeyAndVisible();
            appearancesRightAfterTheCall = root->appearances;
            application->terminate();
        });
    });
    EXPECT_EQ(appearancesRightAfterTheCall, 0);
    EXPECT_EQ(root->appearances, 1);
}

}  // namespace
