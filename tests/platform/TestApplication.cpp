#include "TestApplication.h"

#include <thread>

#include "platform/CCRunLoop.h"

namespace {

TestApplication* s_current = nullptr;
std::function<void(UIApplication*)> s_onLaunch;
std::thread::id s_mainThread;

class TestApplicationDelegate : public UIApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication* application) override {
        note("didFinishLaunchingWithOptions");
        s_onLaunch(application);
        return true;
    }
    void applicationWillResignActive(UIApplication*) override { note("applicationWillResignActive"); }
    void applicationDidBecomeActive(UIApplication*) override { note("applicationDidBecomeActive"); }
    void applicationDidEnterBackground(UIApplication*) override { note("applicationDidEnterBackground"); }
    void applicationWillEnterForeground(UIApplication*) override { note("applicationWillEnterForeground"); }
    void applicationWillTerminate(UIApplication*) override { note("applicationWillTerminate"); }
    void applicationDidReceiveMemoryWarning(UIApplication*) override {
        note("applicationDidReceiveMemoryWarning");
    }

private:
    static void note(const char* event) {
        s_current->events.push_back(event);
        if (std::this_thread::get_id() != s_mainThread)
            s_current->allOnMainThread = false;
    }
};

REGISTER_APPLICATION_DELEGATE(TestApplicationDelegate);

}  // namespace

int TestApplication::run(std::function<void(UIApplication*)> onLaunch) {
    s_current = this;
    s_onLaunch = std::move(onLaunch);
    s_mainThread = std::this_thread::get_id();
    cocos2d::CCRunLoop* loop = cocos2d::CCRunLoop::sharedRunLoop();
    const int guard = loop->addTimer(30, [] {
        if (UIApplication* application = UIApplication::sharedApplication())
            application->terminate();
    });
    const int result = UIApplicationMain(0, nullptr, nullptr, "TestApplicationDelegate");
    loop->removeTimer(guard);
    s_current = nullptr;
    return result;
}
