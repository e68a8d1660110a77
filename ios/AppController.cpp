#include "AppController.h"

#include "AppDelegate.h"
#include "CCDirector.h"
#include "RootViewController.h"
#include "UIKit.h"

using namespace cocos2d;

namespace {

// The engine's application object, constructed before main.
AppDelegate s_sharedApplication;

}  // namespace

REGISTER_APPLICATION_DELEGATE(AppController);

bool AppController::didFinishLaunchingWithOptions(UIApplication* application) {
    m_updateSdk.reset(new ChannelUpdateChecker());
    m_updateSdk->setDelegate(this);
    m_updateSdk->setTimeout(5);

    // The answer arrives on a later turn of the loop; the launch goes on without it.
    const std::string bundleId = NSBundle::mainBundle()->bundleIdentifier();
    const std::string version = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    NSLog("bundle id: %s  version: %s", bundleId.c_str(), version.c_str());
    m_updateSdk->check(bundleId, version);

    m_window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());

    std::shared_ptr<EAGLView> glView = EAGLView::viewWithFrame(
        m_window->bounds(), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16, false, nullptr, false, 0);

    m_viewController = std::make_shared<RootViewController>();

    m_vc = std::make_shared<UINavigationController>(m_viewController);
    m_vc->setNavigationBarHidden(true);

    m_viewController->setWantsFullScreenLayout(true);
    m_viewController->setView(glView);

    // Before 6.0 a window shows a view, not a root controller.
    if (UIDevice::currentDevice()->systemVersionFloat() < 6.0f)
        m_window->addSubview(m_vc->view());
    m_window->setRootViewController(m_vc);

    m_window->makeKeyAndVisible();
    application->setStatusBarHidden(true);

    CCApplication::sharedApplication()->run();
    return true;
}

void AppController::applicationWillResignActive(UIApplication*) {
    CCDirector::sharedDirector()->pause();
}

void AppController::applicationDidBecomeActive(UIApplication*) {
    CCDirector::sharedDirector()->resume();
}

void AppController::applicationDidEnterBackground(UIApplication*) {
    CCApplication::sharedApplication()->applicationDidEnterBackground();
}

void AppController::applicationWillEnterForeground(UIApplication*) {
    CCApplication::sharedApplication()->applicationWillEnterForeground();
}

void AppController::applicationDidReceiveMemoryWarning(UIApplication*) {
    CCDirector::sharedDirector()->purgeCachedData();
}

void AppController::checkResult(bool isLatest) {
    if (!isLatest)
        m_updateSdk->install();
}

void AppController::happenError(const std::string& error) {
    NSLog("KY Update Failed... %s", error.c_str());
}
