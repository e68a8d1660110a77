// Start-up and idle cost of the shell as a process.
//   start to main.js: process start until the first line of "main.js" ends the process through the
//     director (a copy of the demo bundle without "version.zelvo", so no request is made), with the
//     real clock (the product's) and the fast one (no frame pacing), beside the script engine's floor
//     (startup_floor: JS_Init, a context and a global object);
//   idle: the CPU share of one core the shell takes at 60 frames a second once the game's scene runs,
//     from the difference of two runs of different length.
// Usage: startup_bench [runs] [idle seconds]   (defaults 20 and 5)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Cost {
    double wall;  // seconds
    double cpu;   // seconds, user and system
};

Cost runOnce(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        fprintf(stderr, "cannot start %s\n", argv[0]);
        exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", argv[0]);
        exit(1);
    }
    return {wall.count(), usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

void reportStart(const char* name, const std::vector<std::string>& args, int runs) {
    std::vector<double> walls;
    double cpu = 0;
    runOnce(args);  // warms the page cache
    for (int i = 0; i < runs; ++i) {
        const Cost cost = runOnce(args);
        walls.push_back(cost.wall);
        cpu += cost.cpu;
    }
    std::sort(walls.begin(), walls.end());
    printf("%-34s median %6.1f ms  min %6.1f ms  CPU %6.1f ms\n", name, walls[walls.size() / 2] * 1e3,
           walls.front() * 1e3, cpu / runs * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const double idleSeconds = argc > 2 ? std::max(1.0, atof(argv[2])) : 5.0;

    char pattern[] = "/tmp/zelvo-startup-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string bundle = folder + "/bundle";
    const std::string documents = folder + "/Documents";
    fs::copy(ZELVO_DEMO_DIR "/bundle", bundle, fs::copy_options::recursive);
    fs::remove(bundle + "/version.zelvo");
    const std::string demoBundle = folder + "/demo";
    fs::copy(bundle, demoBundle, fs::copy_options::recursive);
    std::ofstream(bundle + "/main.js") << "cc.Director.getInstance().end();\n";

    const std::vector<std::string> zelvo = {ZELVO_EXECUTABLE, "--bundle", bundle, "--documents", documents};
    std::vector<std::string> fast = zelvo;
    fast.insert(fast.end(), {"--clock", "fast"});
    reportStart("zelvo, start to main.js (real)", zelvo, runs);
    reportStart("zelvo, start to main.js (fast)", fast, runs);
    reportStart("floor: JS_Init, context, global", {STARTUP_FLOOR_EXECUTABLE}, runs);

    std::vector<std::string> idle = {ZELVO_EXECUTABLE, "--bundle", demoBundle,
                                     "--documents",    documents,  "--exit-after"};
    std::vector<std::string> shortRun = idle;
    shortRun.push_back("1");
    idle.push_back(std::to_string(1 + idleSeconds));
    const Cost first = runOnce(shortRun);
    const Cost second = runOnce(idle);
    const double wall = second.wall - first.wall;
    printf("zelvo, idle at 60 fps after entering: CPU %.3f s in %.2f s = %.2f%% of one core\n",
           second.cpu - first.cpu, wall, 100.0 * (second.cpu - first.cpu) / wall);

    fs::remove_all(folder);
    return 0;
}
