#ifndef ZELVO_PLATFORM_PLATFORMCALLLOG_H
#define ZELVO_PLATFORM_PLATFORMCALLLOG_H

#include <string>
#include <vector>

// The order in which the application asked things of the platform and the platform answered, one text
// per call ("UIWindow makeKeyAndVisible", "deliver applicationDidBecomeActive", "NSLog <line>"). Creations,
// changes and deliveries are recorded; plain reads are not. Off by default, since a long run would grow it
// without end; tests turn it on. Safe from any thread.
class PlatformCallLog {
public:
    static void setRecording(bool on);
    static void record(const std::string& call);
    static std::vector<std::string> calls();
    static void clear();

private:
    PlatformCallLog() = delete;
};

#endif
