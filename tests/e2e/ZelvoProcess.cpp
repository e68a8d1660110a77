#include "ZelvoProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/zelvo-e2e-XXXXXX";
    m_path = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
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
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

ZelvoRun runZelvo(const std::vector<std::string>& settings, const std::vector<std::string>& control) {
    TempFolder io;
    const std::string controlFile = io.path() + "/control";
    const std::string outFile = io.path() + "/out";
    const std::string errFile = io.path() + "/err";
    {
        std::ofstream lines(controlFile);
        for (const std::string& line : control)
            lines << line << "\n";
    }
    std::vector<std::string> args = {ZELVO_EXECUTABLE, "--clock",  "fast", "--exit-after", "60",
                                     "--control",      controlFile};
    args.insert(args.end(), settings.begin(), settings.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ZelvoRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

}  // namespace e2e
