#include <gtest/gtest.h>

#include <memory>

#include "PlatformCallLog.h"
#include "UIKit.h"

namespace {

std::shared_ptr<UIView> makeView() {
    return std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
}

TEST(ViewTest, AddSubviewMovesTheViewAndPutsItOnTop) {
    auto a = makeView(), b = makeView(), x = makeView(), y = makeView();
    a->addSubview(x);
    a->addSubview(y);
    a->addSubview(x);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{y, x}));

    b->addSubview(x);
    EXPECT_EQ(a->subviews(), std::vector<std::shared_ptr<UIView>>{y});
    EXPECT_EQ(b->subviews(), std::vector<std::shared_ptr<UIView>>{x});
    EXPECT_EQ(x->superview(), b.get());
}

TEST(ViewTest, AViewThatWouldContainItselfIsRefused) {
    auto a = makeView(), child = makeView(), grandchild = makeView();
    a->addSubview(child);
    child->addSubview(grandchild);
    PlatformCallLog::clear();
    PlatformCallLog::setRecording(true);
    grandchild->addSubview(a);
    a->addSubview(a);
    a->addSubview(nullptr);
    PlatformCallLog::setRecording(false);
    EXPECT_EQ(PlatformCallLog::calls().size(), 3u);  // three log lines, no change recorded
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(grandchild->subviews().empty());
    EXPECT_EQ(a->subviews(), std::vector<std::shared_ptr<UIView>>{child});
}

TEST(ViewTest, SuperviewPointersNeverDangle) {
    auto child = makeView();
    {
        auto parent = makeView();
        parent->addSubview(child);
    }
    EXPECT_EQ(child->superview(), nullptr);

    // A view removed by its last owner, the superview, goes away cleanly.
    auto parent = makeView();
    std::weak_ptr<UIView> held;
    {
        auto view = makeView();
        held = view;
        parent->addSubview(view);
        view->addSubview(makeView());
    }
    held.lock()->removeFromSuperview();
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(parent->subviews().empty());
}

TEST(ViewTest, WindowHoldsOnlyItsCurrentRootControllersView) {
    UIWindow window(UIScreen::mainScreen()->bounds());
    auto first = std::make_shared<UIViewController>(), second = std::make_shared<UIViewController>();
    window.setRootViewController(first);
    window.setRootViewController(second);
    EXPECT_EQ(window.subviews(), std::vector<std::shared_ptr<UIView>>{second->view()});
    EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST(ViewTest, ScreenAndGlViewGiveTheEnginesFrame) {
    UIScreen* screen = UIScreen::mainScreen();
    EXPECT_EQ(screen->bounds(), CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(screen->scale(), 2);
    const CGSize landscape = screen->pixelSize(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(landscape.width, 960);
    EXPECT_EQ(landscape.height, 640);
    const CGSize portrait = screen->pixelSize(UIInterfaceOrientationPortrait);
    EXPECT_EQ(portrait.width, 640);
    EXPECT_EQ(portrait.height, 960);

    auto view = EAGLView::viewWithFrame(screen->bounds(), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16, false,
                                        nullptr, false, 0);
    EXPECT_EQ(view->frame(), screen->bounds());
    EXPECT_EQ(view->pixelFormat(), "EAGLColorFormatRGBA8");
    EXPECT_EQ(view->depthFormat(), 0x81A5u);
    EXPECT_FALSE(view->preserveBackbuffer());
    EXPECT_EQ(view->sharegroup(), nullptr);
    EXPECT_FALSE(view->multiSampling());
    EXPECT_EQ(view->numberOfSamples(), 0u);
    EXPECT_EQ(view->contentScaleFactor(), 2);
    EXPECT_EQ(EAGLView::sharedEGLView(), view);
    view.reset();
    EXPECT_EQ(EAGLView::sharedEGLView(), nullptr);
}

// Answers the orientation questions as configured.
class TurningController : public UIViewController {
public:
    TurningController(bool autorotate, unsigned mask) : m_autorotate(autorotate), m_mask(mask) {}
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation o) const override {
        return (m_mask & (1u << o)) != 0;
    }
    unsigned supportedInterfaceOrientations() const override { return m_mask; }
    bool shouldAutorotate() const override { return m_autorotate; }
    void viewDidAppear(bool) override { ++appearances; }
    int appearances = 0;

private:
    bool m_autorotate;
    unsigned m_mask;
};

TEST(ViewTest, RootIsShownOnceInTheFirstOrientationItAccepts) {
    const unsigned kDefault = UIInterfaceOrientationMaskAllButUpsideDown;
    const struct {
        const char* version;
        bool autorotate;
        unsigned mask;
        UIInterfaceOrientation expected;
    } cases[] = {
        {"6.1", true, UIInterfaceOrientationMaskLandscape, UIInterfaceOrientationLandscapeRight},
        {"6.1", true, UIInterfaceOrientationMaskLandscapeLeft, UIInterfaceOrientationLandscapeLeft},
        {"6.1", true, kDefault, UIInterfaceOrientationPortrait},
        {"6.1", false, UIInterfaceOrientationMaskLandscape, UIInterfaceOrientationPortrait},
        {"5.1", false, UIInterfaceOrientationMaskLandscape, UIInterfaceOrientationLandscapeRight},
        {"5.1", true, UIInterfaceOrientationMaskPortraitUpsideDown, UIInterfaceOrientationPortraitUpsideDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " mask " << c.mask << " autorotate " << c.autorotate);
        UIDevice::currentDevice()->setSystemVersion(c.version);
        auto root = std::make_shared<TurningController>(c.autorotate, c.mask);
        UIWindow window(UIScreen::mainScreen()->bounds());
        window.setRootViewController(std::make_shared<UINavigationController>(root));
        window.showRootViewController();
        EXPECT_EQ(root->appearances, 0);  // not visible yet
        window.makeKeyAndVisible();
        window.showRootViewController();
        window.showRootViewController();
        EXPECT_EQ(root->appearances, 1);
        EXPECT_EQ(window.interfaceOrientation(), c.expected);
    }
    UIDevice::currentDevice()->setSystemVersion("6.1");
}

}  // namespace
