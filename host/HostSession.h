#ifndef ZELVO_HOSTSESSION_H
#define ZELVO_HOSTSESSION_H

#include <chrono>
#include <memory>

#include "ControlInput.h"
#include "DueStop.h"
#include "HostSettings.h"
#include "TextScreen.h"

namespace cocos2d {
class CCObject;
}

// The Linux host around the application loop: made first in main, it prepares the process and the
// platform from the settings; once the application has launched it shows the screen as text, takes
// control commands and stops the application when told to. It is let go after the loop has returned.
class HostSession {
public:
    HostSession(int argc, const char* const* argv);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // False when the application must not start (help shown, or a setting refused); exitStatus then
    // says how the process ends. After the application loop, it says how the run was stopped.
    bool ready() const { return m_ready; }
    int exitStatus() const { return m_exitStatus; }

private:
    bool prepare(int argc, const char* const* argv);
    // Main thread, after the launch.
    void startServices();
    void everyFrame();
    void afterFrame();
    // False, and the run stopped with status 1, when the script engine has no context.
    bool scriptContextMade();
    // Ends the application loop with one line; the process then exits with `status`.
    void stop(const char* why, int status);

    HostSettings m_settings;
    bool m_ready = false;
    int m_exitStatus = 0;
    std::chrono::steady_clock::time_point m_started;
    TextScreen m_screen;
    DueStop m_dueStop;
    ControlInput m_control{&m_screen, &m_dueStop};
    cocos2d::CCObject* m_frameHook = nullptr;
    int m_exitTimer = 0;
    bool m_stopping = false;
};

#endif
