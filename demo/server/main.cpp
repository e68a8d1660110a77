// The demo's resource server: serves the version chain of a packages folder on the loopback address
// until it is interrupted or terminated.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "DemoServer.h"

namespace {

const char* const kUsage =
    "Usage: zelvo_demo_server --packages DIR [--port N] [--port-file FILE] [--padding-kb N] [--rate-kb N]\n"
    "Serves the version chain of DIR (DIR/chain.txt, one folder per later version) at\n"
    "http://127.0.0.1:PORT/kpt/ until interrupted.\n"
    "  --port N        the port; 0 (default) takes a free one\n"
    "  --port-file F   writes the port to F once the server listens\n"
    "  --padding-kb N  adds N KiB that do not compress to every package, so that downloads take a while\n"
    "  --rate-kb N     sends packages at N KiB a second (default: as fast as it goes)\n";

bool number(const char* text, long* out) {
    char* end = nullptr;
    *out = strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && *out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    DemoServer::Options options;
    options.printRequests = true;
    long port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (arg == "--help") {
            fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--packages" && value != nullptr) {
            options.packages = value;
        } else if (arg == "--port" && value != nullptr && number(value, &port) && port < 65536) {
        } else if (arg == "--port-file" && value != nullptr) {
            portFile = value;
        } else if (arg == "--padding-kb" && value != nullptr && number(value, &n)) {
            options.paddingBytes = static_cast<size_t>(n) * 1024;
        } else if (arg == "--rate-kb" && value != nullptr && number(value, &n)) {
            options.bytesPerSecond = static_cast<size_t>(n) * 1024;
        } else {
            fprintf(stderr, "zelvo_demo_server: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    if (options.packages.empty()) {
        fputs(kUsage, stderr);
        return 2;
    }

    // Taken by sigwait below rather than delivered; blocked before the server's threads start.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    DemoServer server;
    std::string error;
    if (!server.start(options, static_cast<int>(port), &error)) {
        fprintf(stderr, "zelvo_demo_server: %s\n", error.c_str());
        return 1;
    }
    std::string chain;
    for (const std::string& version : server.chain())
        chain += (chain.empty() ? "" : " -> ") + version;
    printf("server: http://127.0.0.1:%d/kpt/ serves the chain %s\n", server.port(), chain.c_str());
    fflush(stdout);
    if (!portFile.empty()) {
        // Written whole under another name first, so that a reader never sees half a port.
        const std::string partial = portFile + ".partial";
        std::ofstream(partial) << server.port() << "\n";
        rename(partial.c_str(), portFile.c_str());
    }
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    server.stop();
    return 0;
}
