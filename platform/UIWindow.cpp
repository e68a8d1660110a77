#include "UIWindow.h"

#include <string>

#include "PlatformCallLog.h"
#include "UIApplication.h"
#include "UIDevice.h"

namespace {

UIWindow* s_keyWindow = nullptr;

// The device lies in portrait; a controller that turns is turned to the first of these it accepts.
const UIInterfaceOrientation kOrientationsByPreference[] = {
    UIInterfaceOrientationPortrait,
    UIInterfaceOrientationLandscapeRight,
    UIInterfaceOrientationLandscapeLeft,
    UIInterfaceOrientationPortraitUpsideDown,
};

}  // namespace

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {
    PlatformCallLog::record("UIWindow initWithFrame " + NSStringFromCGRect(frame));
}

UIWindow::~UIWindow() {
    if (s_keyWindow == this)
        s_keyWindow = nullptr;
}

UIWindow* UIWindow::keyWindow() {
    return s_keyWindow;
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    PlatformCallLog::record(std::string("UIWindow setRootViewController ") +
                            (controller ? controller->className() : "null"));
    if (m_rootViewController && m_rootViewController->isViewLoaded() &&
        m_rootViewController->view()->superview() == this) {
        m_rootViewController->view()->detachFromSuperview();
    }
    m_rootViewController = std::move(controller);
    if (m_rootViewController)
        attachSubview(m_rootViewController->view());
    if (UIApplication* application = UIApplication::sharedApplication())
        application->windowDidChange(this);
}

void UIWindow::makeKeyAndVisible() {
    PlatformCallLog::record("UIWindow makeKeyAndVisible");
    s_keyWindow = this;
    m_hidden = false;
    if (UIApplication* application = UIApplication::sharedApplication())
        application->windowDidChange(this);
}

void UIWindow::showRootViewController() {
    if (m_hidden || !m_rootViewController)
        return;
    if (!m_rootViewController->hasAppeared())
        settleOrientation();
    m_rootViewController->forEachInTree([](UIViewController& controller) {
        if (controller.m_appeared)
            return;
        controller.m_appeared = true;
        PlatformCallLog::record(std::string("deliver viewDidAppear ") + controller.className());
        controller.viewDidAppear(false);
    });
}

void UIWindow::settleOrientation() {
    const UIViewController& root = *m_rootViewController;
    const bool before6 = UIDevice::currentDevice()->systemVersionFloat() < 6.0f;
    m_orientation = UIInterfaceOrientationPortrait;
    if (before6 || root.shouldAutorotate()) {
        for (UIInterfaceOrientation o : kOrientationsByPreference) {
            const bool accepted = before6 ? root.shouldAutorotateToInterfaceOrientation(o)
                                          : (root.supportedInterfaceOrientations() & (1u << o)) != 0;
            if (accepted) {
                m_orientation = o;
                break;
            }
        }
    }
    PlatformCallLog::record("UIWindow interfaceOrientation " + std::to_string(m_orientation));
    if (!UIInterfaceOrientationIsLandscape(m_orientation))
        return;
    // Turned views lay out in landscape points: the views that fill the window take its turned size,
    // which is where their subviews' frames are measured.
    const CGSize portrait = bounds().size;
    m_rootViewController->forEachInTree([&portrait](UIViewController& controller) {
        if (!controller.isViewLoaded())
            return;
        UIView& view = *controller.view();
        const CGRect& frame = view.frame();
        if (frame.size.width == portrait.width && frame.size.height == portrait.height)
            view.setFrame(CGRectMake(frame.origin.x, frame.origin.y, portrait.height, portrait.width));
    });
}
