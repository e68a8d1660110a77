// The movie over the OpenGL view: skipping, ending by itself (the invisible skip button stays for one
// tap), a name the bundle does not hold, and a second movie while one plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "IOSServicesFixture.h"
#include "PlatformCallLog.h"
#include "ZNativeUtils.h"
#include "ZiOSHelper.h"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

class MovieTest : public IOSServicesFixture {
protected:
    void SetUp() override {
        IOSServicesFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "movie-bundle-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        bundle = pattern;
        for (const char* name : {"intro.mp4", "outro.mp4"})
            std::ofstream(bundle + "/" + name) << "movie";
        fs::create_directory(bundle + "/folder.mp4");
        NSBundle::mainBundle()->setBundlePath(bundle);
    }
    void TearDown() override {
        IOSServicesFixture::TearDown();
        MPMoviePlayerController::setPlaybackDuration(5);
        NSBundle::mainBundle()->setBundlePath(".");
        fs::remove_all(bundle);
    }

    static const std::shared_ptr<MPMoviePlayerController>& player() { return ZiOSHelper::shared()->player(); }
    std::vector<std::string> viewClasses() const {
        std::vector<std::string> names;
        for (const auto& view : glView->subviews())
            names.push_back(view->className());
        return names;
    }
    static size_t finishCalls() {
        size_t n = 0;
        for (const std::string& line : logLines())
            n += line == "moviePlayBackDidFinish: called";
        return n;
    }

    std::string bundle;
};

TEST_F(MovieTest, SkipButtonOverThePlayerStopsAndRemovesBoth) {
    ZNativeUtils::playMovie("intro.mp4");
    ASSERT_TRUE(player());
    const std::shared_ptr<MPMoviePlayerController> playing = player();
    EXPECT_EQ(playing->contentURL().absoluteString(), "file://" + bundle + "/intro.mp4");
    EXPECT_EQ(playing->controlStyle(), MPMovieControlStyleNone);
    EXPECT_EQ(playing->playbackState(), MPMoviePlaybackStatePlaying);
    EXPECT_THAT(viewClasses(), ElementsAre("MPMoviePlayerView", "UIButton"));
    EXPECT_EQ(playing->view()->frame(), glView->frame());
    EXPECT_EQ(glView->subviews()[1]->frame(), glView->frame());

    const std::shared_ptr<UIView> skip = hit(470, 310);
    ASSERT_EQ(skip, glView->subviews()[1]);
    skip->tap();
    EXPECT_TRUE(glView->subviews().empty());
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(playing->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(playing->view()->alpha(), 0);

    // The stop's own end notification comes later and finds nothing to hide.
    ASSERT_TRUE(runUntil([] { return finishCalls() == 1; }));
    EXPECT_TRUE(glView->subviews().empty());
}

TEST_F(MovieTest, MovieEndingByItselfLeavesItsInvisibleButtonForOneTap) {
    MPMoviePlayerController::setPlaybackDuration(0.01);
    ZNativeUtils::playMovie("intro.mp4");
    ASSERT_TRUE(runUntil([] { return !player(); }));
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_THAT(viewClasses(), ElementsAre("UIButton"));

    const std::shared_ptr<UIView> button = hit(10, 10);
    ASSERT_TRUE(button);
    button->tap();
    EXPECT_TRUE(glView->subviews().empty());
    EXPECT_EQ(hit(10, 10), nullptr);
    turnRunLoop();
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(MovieTest, NameTheBundleDoesNotHoldLogsAndMakesNothing) {
    for (const char* name : {"missing.mp4", "", "folder.mp4", "../intro.mp4"}) {
        SCOPED_TRACE(name);
        PlatformCallLog::clear();
        ZNativeUtils::playMovie(name);
        EXPECT_EQ(player(), nullptr);
        EXPECT_TRUE(glView->subviews().empty());
        EXPECT_EQ(logLines().size(), 1u);
    }
    ZNativeUtils::playMovie(nullptr);
    EXPECT_TRUE(glView->subviews().empty());
}

TEST_F(MovieTest, MovieInASubFolderOfTheBundlePlays) {
    fs::create_directory(bundle + "/movies");
    std::ofstream(bundle + "/movies/op.mp4") << "movie";
    ZNativeUtils::playMovie("movies/op.mp4");
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->contentURL().absoluteString(), "file://" + bundle + "/movies/op.mp4");
    EXPECT_EQ(player()->playbackState(), MPMoviePlaybackStatePlaying);
}

TEST_F(MovieTest, SecondMovieHidesTheFirstWhoseLateEndIsIgnored) {
    ZNativeUtils::playMovie("intro.mp4");
    const std::shared_ptr<MPMoviePlayerController> first = player();
    ZNativeUtils::playMovie("outro.mp4");
    const std::shared_ptr<MPMoviePlayerController> second = player();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(second->playbackState(), MPMoviePlaybackStatePlaying);
    ASSERT_THAT(viewClasses(), ElementsAre("MPMoviePlayerView", "UIButton"));
    EXPECT_EQ(glView->subviews()[0], second->view());

    // The first movie's end notification arrives while the second plays.
    ASSERT_TRUE(runUntil([] { return finishCalls() == 1; }));
    EXPECT_EQ(player(), second);
    EXPECT_THAT(viewClasses(), ElementsAre("MPMoviePlayerView", "UIButton"));

    // The host ends the second: it hides as a movie that ended by itself, called once.
    EXPECT_EQ(MPMoviePlayerController::endAllPlayback(), 1);
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(finishCalls(), 2u);
    EXPECT_THAT(viewClasses(), ElementsAre("UIButton"));
    EXPECT_EQ(MPMoviePlayerController::endAllPlayback(), 0);
}

}  // namespace
