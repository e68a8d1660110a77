/*
 * Runs the shell under test as a child process and collects what it wrote, for end-to-end tests.
 * startProcess builds the argument and environment arrays, forks, redirects the child's standard
 * streams, applies optional resource limits and execs; with a fault it also preloads the
 * interposer. ZelvoProcess gives each run a temporary folder holding the control file and the
 * output files. It polls the child through waitUntil and reaps it once, in finish or the
 * destructor, keeping the result in m_ended and m_status. runZelvoAtTerminal instead puts the
 * shell on a pseudo-terminal and types each input once the text it waits for has appeared.
 */
#include "ZelvoProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/zelvo-e2e-XXXXXX";
    // mkdtemp fills in the XXXXXX of the local array in place, so the name is copied into m_path
    // before the array goes out of scope.
    m_path = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ignored);
}

ScopedVariable::ScopedVariable(const std::string& name, const std::string& value) : m_name(name) {
    if (name.empty())
        return;
    // The pointer from getenv is copied into m_was before setenv can overwrite it, and m_wasSet
    // keeps "unset" apart from "set to empty".
    const char* was = getenv(name.c_str());
    m_wasSet = was != nullptr;
    m_was = m_wasSet ? was : "";
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    if (m_name.empty())
        return;
    // Restores the old value, or removes the variable when there was none, so an empty value never
    // stands in for an absent one.
    if (m_wasSet)
        setenv(m_name.c_str(), m_was.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::string copyDemoBundle(const std::string& into, const std::vector<std::string>& leaveOut) {
    const std::string bundle = into + "/bundle";
    fs::copy(ZELVO_DEMO_DIR "/bundle", bundle, fs::copy_options::recursive);
    for (const std::string& name : leaveOut)
        fs::remove(bundle + "/" + name);
    return bundle;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Streaming the buffer copies the whole file byte for byte; a file that cannot be opened
    // inserts nothing and gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> ZelvoRun::lines(const std::string& prefix) const {
    std::vector<std::string> found;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // Comparing only the first prefix.size() characters matches lines that start with the
        // prefix, and an empty prefix matches every line. The last line is included even without a
        // trailing newline.
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

namespace {

// This process's environment, with the interposer preloaded for a fault. AddressSanitizer would refuse a
// library loaded before its own runtime.
std::vector<std::string> environmentWith(const char* fault) {
    std::vector<std::string> variables;
    std::string asanOptions = "ASAN_OPTIONS=";
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        // With a fault, an existing ASAN_OPTIONS entry is taken out and extended rather than
        // duplicated. For example "ASAN_OPTIONS=detect_leaks=0" becomes
        // "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"; with no entry it is
        // "ASAN_OPTIONS=verify_asan_link_order=0". Without a fault the environment passes through
        // unchanged.
        if (fault != nullptr && text.compare(0, asanOptions.size(), asanOptions) == 0)
            asanOptions = text + ":";
        else
            variables.push_back(text);
    }
    if (fault != nullptr) {
        variables.push_back(asanOptions + "verify_asan_link_order=0");
        variables.push_back("LD_PRELOAD=" ZELVO_FAULT_INTERPOSER);
        variables.push_back(std::string("ZELVO_TEST_FAULT=") + fault);
    }
    return variables;
}

}  // namespace

int startProcess(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                 const ProcessLimits& limits) {
    // execve takes mutable char pointers, so they point into these copies. The vectors are not
    // resized after the pointers are taken, which keeps the pointers valid until execve.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    std::vector<std::string> variables = environmentWith(limits.fault);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(&variable[0]);
    environment.push_back(nullptr);
    // Everything the child needs is made before the fork: it may only make async-signal-safe calls.
    const pid_t pid = fork();
    // The parent returns the child's pid, or -1 when fork fails; only the child, with pid 0, goes
    // on.
    if (pid != 0)
        return pid;
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the parent's atexit handlers and stdio buffers copied by the fork. A redirection
    // failure and an exec failure both show as status 127.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(127);
    if (limits.addressSpace != 0) {
        // The soft and hard limits are set equal, so the child cannot raise them again; a failing
        // setrlimit is ignored.
        const rlimit limit = {limits.addressSpace, limits.addressSpace};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (limits.fileSize != 0) {
        const rlimit limit = {limits.fileSize, limits.fileSize};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // kept across exec
    }
    // argv[0] is used as the program path itself, with no PATH search.
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
}

ZelvoProcess::ZelvoProcess(const std::vector<std::string>& settings, const std::vector<std::string>& control,
                           const ProcessLimits& limits) {
    // The control file is written and closed inside the block before the child starts, so the
    // shell reads it complete.
    const std::string controlFile = m_io.path() + "/control";
    {
        std::ofstream lines(controlFile);
        for (const std::string& line : control)
            lines << line << "\n";
    }
    std::vector<std::string> args = {ZELVO_EXECUTABLE, "--clock",  "fast", "--exit-after", "60",
                                     "--control",      controlFile};
    args.insert(args.end(), settings.begin(), settings.end());
    m_pid = startProcess(args, m_io.path() + "/out", m_io.path() + "/err", limits);
    // When the start fails, the process counts as ended, so finish and the destructor never call
    // waitpid with -1, which would wait for any child; the status stays -1.
    m_ended = m_pid < 0;
}

ZelvoProcess::~ZelvoProcess() {
    if (!m_ended) {
        // finish after the kill reaps the child, so no zombie is left; the run it returns is
        // dropped.
        kill(SIGKILL);
        finish();
    }
}

bool waitFor(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // ready is checked before the deadline, so a condition that holds on the last poll still
    // counts as true.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool ZelvoProcess::waitUntil(const std::function<bool()>& ready) {
    waitFor([&] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs; once it has ended it is reaped here
        // and waiting stops.
        if (!m_ended && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_ended || ready();
    });
    // The condition is checked once more, so an ended process whose condition never held, or a
    // timeout, gives false.
    return ready();
}

bool ZelvoProcess::waitForError(const std::string& text) {
    // The whole error file is read again on each poll.
    return waitUntil([&] { return readFile(m_io.path() + "/err").find(text) != std::string::npos; });
}

void ZelvoProcess::kill(int signal) {
    // After the child is reaped its pid may belong to another process, so no signal is sent then.
    if (!m_ended)
        ::kill(m_pid, signal);
}

ZelvoRun ZelvoProcess::finish() {
    if (!m_ended) {
        int status = 0;
        // After this blocking wait the output files are complete; later calls only read the files
        // again.
        waitpid(m_pid, &status, 0);
        m_ended = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ZelvoRun run;
    run.status = m_status;
    run.out = readFile(m_io.path() + "/out");
    run.err = readFile(m_io.path() + "/err");
    return run;
}

ZelvoRun runZelvo(const std::vector<std::string>& settings, const std::vector<std::string>& control,
                  const ProcessLimits& limits) {
    // finish reaps the child, so the temporary's destructor sends no kill; the folder is removed
    // only after both files are read into the run.
    return ZelvoProcess(settings, control, limits).finish();
}

ZelvoRun runZelvoAtTerminal(const std::vector<std::string>& settings, const std::vector<Typing>& typing) {
    ZelvoRun run;
    // O_NOCTTY keeps the test from taking the terminal as its controlling terminal, and O_CLOEXEC
    // keeps this side out of the child.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        if (terminal >= 0)
            close(terminal);
        // A terminal that cannot be set up gives a run with status -1 and no output.
        return run;
    }
    // Open here too until the shell has it: a terminal no one has opened yet reads as closed.
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::vector<std::string> args = {ZELVO_EXECUTABLE, "--clock", "fast", "--exit-after", "60",
                                     "--control",      "-"};
    args.insert(args.end(), settings.begin(), settings.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    // If the other side could not be opened, there is no fork, and the run keeps status -1.
    const pid_t pid = side >= 0 ? fork() : -1;
    if (pid == 0) {
        // dup2 leaves close-on-exec off on descriptors 0, 1 and 2, so they survive execve while
        // the original descriptor closes.
        if (dup2(side, 0) < 0 || dup2(side, 1) < 0 || dup2(side, 2) < 0)
            _exit(127);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    // The parent's copy closes here, so that once the shell exits no one holds that side and read
    // fails with EIO.
    if (side >= 0)
        close(side);
    if (pid > 0) {
        // The terminal keeps the typed lines until the shell reads them. Reads until the shell has let
        // go of the terminal (EIO).
        size_t next = 0;
        char buffer[4096];
        for (;;) {
            // Each typing is written once, in order, when its text appears anywhere in the output
            // so far; an empty after matches at once. Several typings may be written in one pass.
            while (next < typing.size() && run.out.find(typing[next].after) != std::string::npos) {
                const std::string& typed = typing[next++].typed;
                // A short write is recorded in err, but reading goes on.
                if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
                    run.err = "could not type the input";
            }
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            // Any error or end of input ends the loop; read blocks until the shell writes or lets
            // go of the terminal.
            if (n <= 0)
                break;
            run.out.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(terminal);
    return run;
}

}  // namespace e2e
