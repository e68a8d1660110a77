// The host's taps and commands against the platform's views in one process: a web view or movie over the
// game takes a tap first, at the landscape point of the engine's world point; only a tap that no view
// takes reaches the engine's touch dispatcher; the screen line names what the platform shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CCDirector.h"
#include "ControlInput.h"
#include "DueStop.h"
#include "TextScreen.h"
#include "UIKit.h"
#include "ZNativeUtils.h"
#include "ZiOSHelper.h"
#include "ZelvoProcess.h"
#include "platform/CCRunLoop.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDelegate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;
using testing::HasSubstr;
using testing::Not;

namespace {

// The game's side: notes where each touch began.
class GameTouches : public CCTouchDelegate {
public:
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        const CCPoint p = touch->getLocation();
        began.push_back(std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
        return true;
    }
    std::vector<std::string> began;
};

class HostTapTest : public testing::Test {
protected:
    void SetUp() override {
        glView = EAGLView::viewWithFrame(CGRectMake(0, 0, 480, 320), kEAGLColorFormatRGBA8,
                                         GL_DEPTH_COMPONENT16, false, nullptr, false, 0);
        std::ofstream(folder.path() + "/intro.mp4") << "movie";
        NSBundle::mainBundle()->setBundlePath(folder.path());
        CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(&game, 0, true);
    }
    void TearDown() override {
        CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(&game);
        NSBundle::mainBundle()->setBundlePath(".");
    }
    void run(const std::string& line) {
        control.execute(line, [] {});
        screen.refresh();
    }

    e2e::TempFolder folder;
    std::shared_ptr<EAGLView> glView;
    GameTouches game;
    TextScreen screen;
    DueStop stop;
    ControlInput control{&screen, &stop};
};

TEST_F(HostTapTest, WebViewTakesTapsOnItsPageAndAroundItAndTheGameGetsTheRest) {
    ZNativeUtils::showWebView("http://127.0.0.1/notice");
    screen.refresh();
    EXPECT_EQ(screen.line(), "web view: http://127.0.0.1/notice");

    run("tap 480 320");  // the page's middle
    run("tap 130 60");   // the page's lower-left corner: (65, 290) in points
    EXPECT_EQ(screen.line(), "web view: http://127.0.0.1/notice");
    run("tap 110 60");  // beside the page: the overlay's close button
    EXPECT_EQ(screen.line(), "");
    EXPECT_TRUE(game.began.empty());

    run("tap 110 60");
    EXPECT_EQ(game.began, std::vector<std::string>{"110,60"});
}

TEST_F(HostTapTest, MovieIsNamedWhilePlayingAndItsButtonEatsOneTapAfterItEnded) {
    ZNativeUtils::playMovie("intro.mp4");
    screen.refresh();
    EXPECT_EQ(screen.line(), "movie: intro.mp4");
    run("end-movie");
    EXPECT_EQ(screen.line(), "");
    EXPECT_EQ(ZiOSHelper::shared()->player(), nullptr);

    run("tap 900 600");  // the invisible skip button left over
    EXPECT_TRUE(game.began.empty());
    run("tap 900 600");
    EXPECT_EQ(game.began, std::vector<std::string>{"900,600"});

    ZNativeUtils::playMovie("intro.mp4");
    run("tap 10 10");  // skipped
    EXPECT_EQ(screen.line(), "");
    EXPECT_EQ(ZiOSHelper::shared()->player(), nullptr);
    EXPECT_EQ(game.began.size(), 1u);
}

TEST_F(HostTapTest, LoginPanelIsShownOnTheLineUntilTheCommandsEndIt) {
    ChannelAccountService service;
    service.showLoginPanel();
    screen.refresh();
    EXPECT_EQ(screen.line(), "login panel");
    run("close-panel");
    EXPECT_EQ(screen.line(), "");
    EXPECT_FALSE(ChannelAccountService::anyPanelShown());
}

}  // namespace
