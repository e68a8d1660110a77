#include "UIApplication.h"

#include <atomic>
#include <cstring>
#include <string>

#include "NSLog.h"
#include "PlatformCallLog.h"
#include "UIWindow.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCRunLoop;

namespace {

std::atomic<UIApplication*> s_shared{nullptr};

}  // namespace

UIApplication* UIApplication::sharedApplication() {
    return s_shared.load();
}

UIApplication::UIApplication(std::unique_ptr<UIApplicationDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

UIWindow* UIApplication::keyWindow() const {
    return UIWindow::keyWindow();
}

UIInterfaceOrientation UIApplication::statusBarOrientation() const {
    const UIWindow* window = keyWindow();
    return window ? window->interfaceOrientation() : UIInterfaceOrientationPortrait;
}

void UIApplication::setStatusBarHidden(bool hidden) {
    PlatformCallLog::record(std::string("UIApplication setStatusBarHidden ") + (hidden ? "1" : "0"));
    m_statusBarHidden = hidden;
}

void UIApplication::simulateResignActive() {
    post(&UIApplication::resignActive);
}
void UIApplication::simulateBecomeActive() {
    post(&UIApplication::becomeActive);
}
void UIApplication::simulateEnterBackground() {
    post(&UIApplication::enterBackground);
}
void UIApplication::simulateEnterForeground() {
    post(&UIApplication::enterForeground);
}
void UIApplication::simulateMemoryWarning() {
    post(&UIApplication::receiveMemoryWarning);
}
void UIApplication::terminate() {
    post(&UIApplication::willTerminate);
}

void UIApplication::windowDidChange(UIWindow* window) {
    if (m_launched && window == keyWindow())
        post(&UIApplication::showKeyWindow);
}

void UIApplication::post(void (UIApplication::*step)()) {
    std::weak_ptr<char> alive = m_lifetime;
    CCRunLoop::sharedRunLoop()->post([this, alive, step] {
        if (alive.expired() || m_terminated)
            return;
        (this->*step)();
    });
}

void UIApplication::deliver(const char* name, void (UIApplicationDelegate::*event)(UIApplication*)) {
    PlatformCallLog::record(std::string("deliver ") + name);
    (m_delegate.get()->*event)(this);
}

void UIApplication::launch() {
    PlatformCallLog::record("deliver didFinishLaunchingWithOptions");
    m_delegate->didFinishLaunchingWithOptions(this);
    m_launched = true;
    showKeyWindow();
    becomeActive();
}

void UIApplication::resignActive() {
    if (m_state != UIApplicationStateActive)
        return;
    deliver("applicationWillResignActive", &UIApplicationDelegate::applicationWillResignActive);
    m_state = UIApplicationStateInactive;
}

void UIApplication::becomeActive() {
    if (m_state == UIApplicationStateBackground) {
        enterForeground();
        return;
    }
    if (m_state != UIApplicationStateInactive)
        return;
    m_state = UIApplicationStateActive;
    deliver("applicationDidBecomeActive", &UIApplicationDelegate::applicationDidBecomeActive);
}

void UIApplication::enterBackground() {
    resignActive();
    if (m_state != UIApplicationStateInactive)
        return;
    m_state = UIApplicationStateBackground;
    deliver("applicationDidEnterBackground", &UIApplicationDelegate::applicationDidEnterBackground);
}

void UIApplication::enterForeground() {
    if (m_state != UIApplicationStateBackground)
        return;
    deliver("applicationWillEnterForeground", &UIApplicationDelegate::applicationWillEnterForeground);
    m_state = UIApplicationStateInactive;
    becomeActive();
}

void UIApplication::receiveMemoryWarning() {
    deliver("applicationDidReceiveMemoryWarning", &UIApplicationDelegate::applicationDidReceiveMemoryWarning);
    UIWindow* window = keyWindow();
    if (window == nullptr || !window->rootViewController())
        return;
    window->rootViewController()->forEachInTree([](UIViewController& controller) {
        PlatformCallLog::record(std::string("deliver didReceiveMemoryWarning ") + controller.className());
        controller.didReceiveMemoryWarning();
    });
}

void UIApplication::willTerminate() {
    deliver("applicationWillTerminate", &UIApplicationDelegate::applicationWillTerminate);
    m_terminated = true;
    CCRunLoop::sharedRunLoop()->stop();
}

void UIApplication::showKeyWindow() {
    if (UIWindow* window = keyWindow())
        window->showRootViewController();
}

int UIApplicationMain(int, char*[], const char* principalClassName, const char* delegateClassName) {
    if (principalClassName != nullptr && strcmp(principalClassName, "UIApplication") != 0) {
        NSLog("UIApplicationMain: unknown principal class \"%s\"", principalClassName);
        return 1;
    }
    if (UIApplication::sharedApplication() != nullptr) {
        NSLog("UIApplicationMain: an application is already running");
        return 1;
    }
    std::unique_ptr<UIApplicationDelegate> delegate = UIApplicationMakeDelegate(delegateClassName);
    if (!delegate) {
        NSLog("UIApplicationMain: no application delegate class named \"%s\"",
              delegateClassName != nullptr ? delegateClassName : "");
        return 1;
    }
    UIApplication application(std::move(delegate));
    // The launch is queued before the application can be reached, so it always comes first.
    application.post(&UIApplication::launch);
    s_shared = &application;
    CCRunLoop::sharedRunLoop()->run();
    s_shared = nullptr;
    return 0;
}
