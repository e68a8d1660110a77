#ifndef ZELVO_PLATFORM_UIVIEWCONTROLLER_H
#define ZELVO_PLATFORM_UIVIEWCONTROLLER_H

#include <functional>
#include <memory>
#include <vector>

#include "UIInterfaceOrientation.h"
#include "UIView.h"

// A view controller: its view, layout flag, appearance, memory warning and orientation answers. Made
// with std::make_shared; main thread only.
class UIViewController {
public:
    UIViewController();
    virtual ~UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The name the call record uses; subclasses may give their own.
    virtual const char* className() const { return "UIViewController"; }

    // Loads the view (loadView) on first use.
    const std::shared_ptr<UIView>& view();
    void setView(std::shared_ptr<UIView> view);
    bool isViewLoaded() const { return m_view != nullptr; }

    void setWantsFullScreenLayout(bool wants);
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }

    // Called once, after the launch or on a later turn of the run loop, when the controller is first
    // shown in a visible window (as its root or a child of the root).
    virtual void viewDidAppear(bool animated) { (void)animated; }
    // Called after the application delegate's memory warning, root first.
    virtual void didReceiveMemoryWarning() {}

    // Asked when the window first shows the controller, to turn the interface: below system version
    // 6.0 shouldAutorotateToInterfaceOrientation for each orientation, from 6.0 shouldAutorotate and
    // supportedInterfaceOrientations. The defaults are the iPhone's: portrait only before 6.0, all but
    // upside down from 6.0.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const;
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }

    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    bool hasAppeared() const { return m_appeared; }

    // This controller, then its children's trees in order.
    void forEachInTree(const std::function<void(UIViewController&)>& visit);

protected:
    // For subclasses that record their own creation.
    struct Unrecorded {};
    explicit UIViewController(Unrecorded) {}

    // Makes the view on first use of view(): by default a plain view over the whole screen.
    virtual std::shared_ptr<UIView> loadView();
    void addChildViewController(std::shared_ptr<UIViewController> child);

private:
    friend class UIWindow;

    std::shared_ptr<UIView> m_view;
    bool m_wantsFullScreenLayout = false;
    bool m_appeared = false;
    std::vector<std::shared_ptr<UIViewController>> m_children;
};

#endif
