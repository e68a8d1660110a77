#ifndef ZELVO_TESTS_E2E_ZELVOPROCESS_H
#define ZELVO_TESTS_E2E_ZELVOPROCESS_H

#include <string>
#include <vector>

namespace e2e {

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

// Runs the shell with the fast clock, the settings given and the control lines as its control input, and
// waits for it; a run that the control lines do not end stops after 60 seconds.
ZelvoRun runZelvo(const std::vector<std::string>& settings, const std::vector<std::string>& control);

}  // namespace e2e

#endif
