#ifndef ZELVO_TESTS_PLATFORM_TESTAPPLICATION_H
#define ZELVO_TESTS_PLATFORM_TESTAPPLICATION_H

#include <functional>
#include <string>
#include <vector>

#include "UIApplication.h"

// Runs UIApplicationMain with the registered delegate "TestApplicationDelegate", which calls onLaunch from
// its launch and notes every delegate event it receives ("didFinishLaunchingWithOptions",
// "applicationWillResignActive", ...). A guard terminates the application should a test never do so.
struct TestApplication {
    int run(std::function<void(UIApplication*)> onLaunch);

    std::vector<std::string> events;
    bool allOnMainThread = true;
};

#endif
