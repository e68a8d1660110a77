// The web view overlay over the OpenGL view: its frames, which taps close it, and two overlays at once.
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "IOSServicesFixture.h"
#include "ZNativeUtils.h"
#include "ZiOSHelper.h"

namespace {

class WebViewTest : public IOSServicesFixture {
protected:
    // The overlays on the OpenGL view, bottom first.
    std::vector<std::shared_ptr<UIView>> overlays() const { return glView->subviews(); }
    static std::shared_ptr<UIWebView> webViewOf(const std::shared_ptr<UIView>& overlay) {
        return std::dynamic_pointer_cast<UIWebView>(overlay->subviews().back());
    }
    // A tap as the host gives it: the view that takes it handles it.
    bool tap(CGFloat x, CGFloat y) {
        std::shared_ptr<UIView> view = hit(x, y);
        if (view)
            view->tap();
        return view != nullptr;
    }
};

TEST_F(WebViewTest, OverlayFramesComeFromThePortraitScreenBounds) {
    ZNativeUtils::showWebView("http://127.0.0.1/notice?a=1&b=令");
    ASSERT_EQ(overlays().size(), 1u);
    const std::shared_ptr<UIView> overlay = overlays()[0];
    EXPECT_EQ(ZiOSHelper::shared()->webNotifyView(), overlay);
    EXPECT_EQ(overlay->frame(), CGRectMake(0, 0, 480, 320));
    EXPECT_FALSE(overlay->isOpaque());
    ASSERT_EQ(overlay->subviews().size(), 2u);
    auto button = std::dynamic_pointer_cast<UIButton>(overlay->subviews()[0]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->frame(), overlay->frame());

    const std::shared_ptr<UIWebView> web = webViewOf(overlay);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->frame(), CGRectMake(60, 20, 360, 280));
    EXPECT_EQ(web->request().URL.absoluteString(), "http://127.0.0.1/notice?a=1&b=令");
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_TRUE(web->allowsInlineMediaPlayback());
    EXPECT_FALSE(web->isOpaque());
    EXPECT_EQ(web->backgroundColor().alpha, 0);
}

TEST_F(WebViewTest, PageTapsStayOnThePageAndTapsAroundItClose) {
    ZNativeUtils::showWebView("http://127.0.0.1/a");
    const std::shared_ptr<UIView> overlay = overlays().at(0);
    const CGPoint page[] = {{60, 20}, {240, 160}, {419, 299}};
    for (const CGPoint& p : page) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(hit(p.x, p.y), webViewOf(overlay));
        ASSERT_TRUE(tap(p.x, p.y));
        EXPECT_EQ(overlays().size(), 1u);
    }
    // Every point of the overlay is taken by it; none reaches the game.
    for (const CGPoint& p : {CGPoint{0, 0}, CGPoint{59, 160}, CGPoint{420, 160}, CGPoint{240, 19},
                             CGPoint{240, 300}, CGPoint{479, 319}}) {
        EXPECT_NE(hit(p.x, p.y), nullptr) << p.x << ", " << p.y;
    }
    ASSERT_TRUE(tap(10, 10));
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(ZiOSHelper::shared()->webNotifyView(), nullptr);
    EXPECT_EQ(hit(10, 10), nullptr);  // the game's again
}

TEST_F(WebViewTest, TwoOverlaysCloseInEitherOrderEachByItsOwnButton) {
    for (bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "newer first" : "older first");
        ZNativeUtils::showWebView("http://127.0.0.1/older");
        ZNativeUtils::showWebView("http://127.0.0.1/newer");
        ASSERT_EQ(overlays().size(), 2u);
        const std::shared_ptr<UIView> older = overlays()[0], newer = overlays()[1];
        const std::shared_ptr<UIView> olderButton = older->subviews()[0], newerButton = newer->subviews()[0];

        (newerFirst ? newerButton : olderButton)->tap();
        ASSERT_EQ(overlays().size(), 1u);
        EXPECT_EQ(overlays()[0], newerFirst ? older : newer);
        // The newer one is the last shown: it is referred to only while it is on screen.
        EXPECT_EQ(ZiOSHelper::shared()->webNotifyView(), newerFirst ? nullptr : newer);

        (newerFirst ? olderButton : newerButton)->tap();
        EXPECT_TRUE(overlays().empty());
        EXPECT_EQ(ZiOSHelper::shared()->webNotifyView(), nullptr);
        // A button whose overlay is gone closes nothing more.
        olderButton->tap();
        EXPECT_TRUE(overlays().empty());
    }
}

}  // namespace
