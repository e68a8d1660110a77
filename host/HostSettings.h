#ifndef ZELVO_HOSTSETTINGS_H
#define ZELVO_HOSTSETTINGS_H

#include <functional>
#include <string>

#include "ChannelUpdateChecker.h"
#include "platform/CCRunLoop.h"

// What the Linux host is told at start: each setting comes from its environment variable, and the
// command line wins over it.
struct HostSettings {
    std::string bundle = ".";
    std::string documents;     // filled with the default folder when neither source gives one
    std::string resourceHost;  // empty: the product's own
    std::string uploadHost;
    std::string loginHost;
    std::string loginToken;  // empty: the login panel waits for the control commands
    double movieSeconds = 5;
    std::string bundleId = "com.zelvo.cardgame";
    std::string bundleVersion = "1.0";
    std::string systemVersion = "6.1";
    ChannelUpdateAnswer updateAnswer;
    cocos2d::CCRunLoop::ClockMode clock = cocos2d::CCRunLoop::kClockReal;
    double exitAfterSeconds = 0;        // 0: no limit
    unsigned long exitAfterFrames = 0;  // 0: no limit
    std::string control;                // empty: none; "-": standard input; else a file
};

enum class HostSettingsResult { kRun, kHelp, kError };

// Reads the environment through `getenv` (null for an unset variable), then the command line. On
// kError, `error` says which setting and why.
HostSettingsResult parseHostSettings(int argc, const char* const* argv,
                                     const std::function<const char*(const char*)>& getenv,
                                     HostSettings* settings, std::string* error);

// The text of --help: every setting with its variable and default, then the control commands.
std::string hostUsage();

#endif
