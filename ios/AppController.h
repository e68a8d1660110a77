#ifndef ZELVO_APPCONTROLLER_H
#define ZELVO_APPCONTROLLER_H

#include <memory>
#include <string>

#include "ChannelUpdateChecker.h"
#include "UIApplicationDelegate.h"

class RootViewController;
class UINavigationController;
class UIWindow;

// The platform's application delegate: builds the window, the OpenGL view and the controllers, starts
// the channel's update check and the engine application, and passes the application's life-cycle
// events on to the engine. Main thread only.
class AppController : public UIApplicationDelegate, public ChannelUpdateCheckerDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication* application) override;
    void applicationWillResignActive(UIApplication* application) override;
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidReceiveMemoryWarning(UIApplication* application) override;

    // The channel's answer to the update check.
    void checkResult(bool isLatest) override;
    void happenError(const std::string& error) override;

    const std::shared_ptr<UIWindow>& window() const { return m_window; }
    const std::shared_ptr<RootViewController>& viewController() const { return m_viewController; }
    const std::shared_ptr<UINavigationController>& vc() const { return m_vc; }
    ChannelUpdateChecker* updateSdk() const { return m_updateSdk.get(); }

private:
    std::shared_ptr<UIWindow> m_window;
    std::shared_ptr<RootViewController> m_viewController;
    std::shared_ptr<UINavigationController> m_vc;
    std::unique_ptr<ChannelUpdateChecker> m_updateSdk;
};

#endif
