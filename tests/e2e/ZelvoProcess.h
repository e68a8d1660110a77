#ifndef ZELVO_TESTS_E2E_ZELVOPROCESS_H
#define ZELVO_TESTS_E2E_ZELVOPROCESS_H

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The screen lines of the demo's two main scripts.
const char* const kBundleScreen = "screen: Zelvo demo: main.js of the bundle (1.0) | [your name]";
const char* const kPackageScreen = "screen: Zelvo demo: main.js of package 1.2";

// A temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A variable of the test's own environment, which the shell inherits, for as long as the object lives;
// then it is as it was. An empty name sets none.
class ScopedVariable {
public:
    ScopedVariable(const std::string& name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    bool m_wasSet = false;
    std::string m_was;
};

// A copy of the demo bundle, without the files named.
std::string copyDemoBundle(const std::string& into, const std::vector<std::string>& leaveOut);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct ZelvoRun {
    int status = -1;  // the exit status, or -1 when the process did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
    // The lines of standard error that begin with `prefix`, in order.
    std::vector<std::string> lines(const std::string& prefix) const;
};

// Polls `ready` every millisecond until it holds (true) or 60 seconds have passed (false).
bool waitFor(const std::function<bool()>& ready);

// What a process is started under; 0 leaves each limit as the test has it.
struct ProcessLimits {
    unsigned long long addressSpace = 0;  // bytes (ulimit -v)
    // Bytes a file may grow to. SIGXFSZ is ignored, so a write beyond fails as on a full disk.
    unsigned long long fileSize = 0;
    // A fault that the test interposer puts into the process (see FaultInterposer.cpp); null for none.
    const char* fault = nullptr;
};

// Starts a program in the background with standard input from /dev/null and standard output and error
// into the files named; -1 when it cannot start.
int startProcess(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                 const ProcessLimits& limits = {});

// The shell in the background with the fast clock, the settings given and the control lines as its
// control input; a run that the control lines do not end stops after 60 seconds. Killed if still running
// when the object goes.
class ZelvoProcess {
public:
    ZelvoProcess(const std::vector<std::string>& settings, const std::vector<std::string>& control,
                 const ProcessLimits& limits = {});
    ~ZelvoProcess();
    ZelvoProcess(const ZelvoProcess&) = delete;
    ZelvoProcess& operator=(const ZelvoProcess&) = delete;

    // Polls `ready` until it holds (true), the process has ended or 60 seconds have passed (false).
    bool waitUntil(const std::function<bool()>& ready);
    // True once standard error holds `text`, as waitUntil.
    bool waitForError(const std::string& text);
    void kill(int signal);
    // Waits for the end and gives what the process wrote.
    ZelvoRun finish();

private:
    TempFolder m_io;
    int m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
};

// ZelvoProcess to its end.
ZelvoRun runZelvo(const std::vector<std::string>& settings, const std::vector<std::string>& control,
                  const ProcessLimits& limits = {});

// What a person types at the terminal once it has shown `after` (at once for an empty `after`).
struct Typing {
    std::string after;
    std::string typed;
};

// The two ways a person at a terminal ends a run at once, each with what the shell says first (null:
// nothing).
struct TerminalEnd {
    const char* typed;
    const char* said;
};
const TerminalEnd kTerminalEnds[] = {{"quit\n", nullptr}, {"\x04", "control: end of input"}};

// As a person at a terminal runs it: standard input, output and error on one pseudo-terminal, the control
// input read from it (--control -), each typing written to it in turn; otherwise as runZelvo. `out` is
// all the terminal showed.
ZelvoRun runZelvoAtTerminal(const std::vector<std::string>& settings, const std::vector<Typing>& typing);

}  // namespace e2e

#endif
