#ifndef ZELVO_PLATFORM_UIAPPLICATIONDELEGATE_H
#define ZELVO_PLATFORM_UIAPPLICATIONDELEGATE_H

#include <memory>

class UIApplication;

// The application delegate. UIApplicationMain makes it by its registered class name and calls it on the
// main thread: the launch first, then the life-cycle events in the order iOS gives them.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // There are no launch options on this platform. The result is not used, as on iOS.
    virtual bool didFinishLaunchingWithOptions(UIApplication* application) = 0;
    virtual void applicationWillResignActive(UIApplication* application) { (void)application; }
    virtual void applicationDidBecomeActive(UIApplication* application) { (void)application; }
    virtual void applicationDidEnterBackground(UIApplication* application) { (void)application; }
    virtual void applicationWillEnterForeground(UIApplication* application) { (void)application; }
    virtual void applicationWillTerminate(UIApplication* application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(UIApplication* application) { (void)application; }
};

using UIApplicationDelegateFactory = std::unique_ptr<UIApplicationDelegate> (*)();

// Registers a delegate class under its name; a second class of the same name is refused with a platform
// log line. Used through REGISTER_APPLICATION_DELEGATE.
bool UIApplicationRegisterDelegateClass(const char* name, UIApplicationDelegateFactory factory);
// A new delegate of the registered class, or null when there is none of that name.
std::unique_ptr<UIApplicationDelegate> UIApplicationMakeDelegate(const char* name);

// Put in the delegate class's source file, at namespace scope: REGISTER_APPLICATION_DELEGATE(AppController).
// The registration runs during static initialisation, so that file must be linked into the executable
// itself (its sources or an object library): a linker drops an unreferenced object of a static library.
#define REGISTER_APPLICATION_DELEGATE(ClassName)                                                        \
    [[maybe_unused]] static const bool zelvoApplicationDelegateRegistered_##ClassName =                 \
        UIApplicationRegisterDelegateClass(#ClassName, []() -> std::unique_ptr<UIApplicationDelegate> { \
            return std::unique_ptr<UIApplicationDelegate>(new ClassName());                             \
        })

#endif
