#ifndef ZELVO_PLATFORM_UIAPPLICATION_H
#define ZELVO_PLATFORM_UIAPPLICATION_H

#include <memory>

#include "UIApplicationDelegate.h"
#include "UIInterfaceOrientation.h"

class UIWindow;

enum UIApplicationState {
    UIApplicationStateActive,
    UIApplicationStateInactive,
    UIApplicationStateBackground,
};

// The running application, made by UIApplicationMain. The application loop is the engine's main-thread
// run loop (cocos2d::CCRunLoop): the launch, the life-cycle events and the channel services' answers are
// tasks on it. Main thread only, except where said.
class UIApplication {
public:
    // The running application; null outside UIApplicationMain. Any thread.
    static UIApplication* sharedApplication();

    UIApplicationDelegate* delegate() const { return m_delegate.get(); }
    UIApplicationState applicationState() const { return m_state; }
    UIWindow* keyWindow() const;
    // The key window's orientation, portrait before its root controller is shown.
    UIInterfaceOrientation statusBarOrientation() const;

    void setStatusBarHidden(bool hidden);
    bool isStatusBarHidden() const { return m_statusBarHidden; }

    // The host's entry points, from its control input or an unattended stop. Any thread while
    // UIApplicationMain runs; each is carried out on the main thread on a later turn of the run loop,
    // after the launch and in call order, and delivers what iOS would deliver from the present state:
    //   simulateResignActive     active: applicationWillResignActive; otherwise nothing
    //   simulateBecomeActive     inactive: applicationDidBecomeActive; background: as simulateEnterForeground
    //   simulateEnterBackground  active: applicationWillResignActive, then applicationDidEnterBackground;
    //                            inactive: applicationDidEnterBackground; background: nothing
    //   simulateEnterForeground  background: applicationWillEnterForeground, then applicationDidBecomeActive;
    //                            otherwise nothing
    //   simulateMemoryWarning    applicationDidReceiveMemoryWarning, then didReceiveMemoryWarning on every
    //                            controller of the key window's root tree
    //   terminate                applicationWillTerminate, then the run loop stops and UIApplicationMain
    //                            returns 0; nothing is delivered after it
    void simulateResignActive();
    void simulateBecomeActive();
    void simulateEnterBackground();
    void simulateEnterForeground();
    void simulateMemoryWarning();
    void terminate();

    // By UIWindow: a visible window's root tree is shown after the launch, or on a later turn after it.
    void windowDidChange(UIWindow* window);

private:
    friend int UIApplicationMain(int argc, char* argv[], const char* principalClassName,
                                 const char* delegateClassName);

    explicit UIApplication(std::unique_ptr<UIApplicationDelegate> delegate);
    UIApplication(const UIApplication&) = delete;
    UIApplication& operator=(const UIApplication&) = delete;

    // Runs the step on a later turn of the run loop, unless this application is gone or terminated.
    void post(void (UIApplication::*step)());
    void deliver(const char* name, void (UIApplicationDelegate::*event)(UIApplication*));

    void launch();
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void willTerminate();
    void showKeyWindow();

    std::unique_ptr<UIApplicationDelegate> m_delegate;
    UIApplicationState m_state = UIApplicationStateInactive;
    bool m_launched = false;
    bool m_terminated = false;
    bool m_statusBarHidden = false;
    // Tasks of this application hold it weakly: one may still wait in the run loop when it is gone.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();
};

// Makes the application and the delegate of the registered class delegateClassName, delivers the launch
// (didFinishLaunchingWithOptions, the key window's root tree shown, applicationDidBecomeActive) as the
// run loop's first task and runs the loop until terminate. The principal class must be null or
// "UIApplication". Returns 0 after terminate; 1 after a platform log line when a class is unknown or an
// application is already running. argc and argv are not used.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);

#endif
