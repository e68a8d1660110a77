#ifndef ZELVO_APPDELEGATE_H
#define ZELVO_APPDELEGATE_H

#include "platform/CCApplication.h"

class ScriptingCore;

// The game's engine application: director settings, script bindings, the first scene, and what the
// engine does when the application leaves and returns to the foreground. Exactly one exists, defined
// beside the platform's application delegate.
class AppDelegate : public cocos2d::CCApplication {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // Sets up the director, registers the script bindings, starts the script engine and runs the update
    // screen as the first scene.
    bool applicationDidFinishLaunching() override;
    // No frames and no sound while in the background.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Everything the script core registers after its own defaults: the engine's bindings and, last, the
    // system's script API, to which the application hands the update screen and the core script loading
    // for util's showUpdate and reload. Once, before the core starts.
    static void registerScripts(ScriptingCore* core);
};

#endif
