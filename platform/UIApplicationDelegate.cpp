#include "UIApplicationDelegate.h"

#include <map>
#include <string>

#include "NSLog.h"

namespace {

// Made on first use: registrations run during static initialisation, in no fixed order.
std::map<std::string, UIApplicationDelegateFactory>& registry() {
    static std::map<std::string, UIApplicationDelegateFactory> classes;
    return classes;
}

}  // namespace

bool UIApplicationRegisterDelegateClass(const char* name, UIApplicationDelegateFactory factory) {
    if (!registry().emplace(name, factory).second) {
        NSLog("UIApplication: a second application delegate class named \"%s\" was refused", name);
        return false;
    }
    return true;
}

std::unique_ptr<UIApplicationDelegate> UIApplicationMakeDelegate(const char* name) {
    auto it = registry().find(name != nullptr ? name : "");
    return it == registry().end() ? nullptr : it->second();
}
