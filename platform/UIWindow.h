#ifndef ZELVO_PLATFORM_UIWINDOW_H
#define ZELVO_PLATFORM_UIWINDOW_H

#include <memory>

#include "UIInterfaceOrientation.h"
#include "UIView.h"
#include "UIViewController.h"

// The application window. Hidden until makeKeyAndVisible; the root controller's view becomes its
// subview. Once the window is visible and has a root controller, the root's tree is shown: the window
// turns to the root's orientation and every controller of the tree receives viewDidAppear, right after
// the launch, or on a later turn of the run loop when this happens after it. Turned to landscape, the
// controllers' views that fill the window become 480 x 320 points. Main thread only.
class UIWindow : public UIView {
public:
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    const char* className() const override { return "UIWindow"; }

    void setRootViewController(std::shared_ptr<UIViewController> controller);
    const std::shared_ptr<UIViewController>& rootViewController() const { return m_rootViewController; }

    void makeKeyAndVisible();
    bool isHidden() const { return m_hidden; }
    bool isKeyWindow() const { return keyWindow() == this; }
    static UIWindow* keyWindow();

    // Portrait until the root controller is shown.
    UIInterfaceOrientation interfaceOrientation() const { return m_orientation; }

    // Shows the root's tree when the window is visible; controllers shown before are left alone.
    void showRootViewController();

private:
    void settleOrientation();

    std::shared_ptr<UIViewController> m_rootViewController;
    bool m_hidden = true;
    UIInterfaceOrientation m_orientation = UIInterfaceOrientationPortrait;
};

#endif
