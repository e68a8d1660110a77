#ifndef ZELVO_DEMO_DEMOSERVER_H
#define ZELVO_DEMO_DEMOSERVER_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A resource server for the demo and the end-to-end runs, on the loopback address only. It serves a
// version chain: the folder holds "chain.txt", the versions oldest first, one a line, and a folder per
// version after the first with what that version's package brings. For a version V of the chain,
// /kpt/V/version.txt answers the version after V (V itself for the newest), and /kpt/V/package.zip is V's
// folder zipped when the server starts; anything else is a 404 page.
class DemoServer {
public:
    struct Options {
        std::string packages;        // the folder with chain.txt
        size_t paddingBytes = 0;     // added to every package, see zipFolder
        size_t bytesPerSecond = 0;   // package transfer rate; 0: as fast as it goes
        bool printRequests = false;  // one line on standard output per request
    };

    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Builds the packages and listens on 127.0.0.1 at `port` (0: any free port); false with the reason.
    bool start(const Options& options, int port, std::string* error);
    int port() const { return m_port; }
    // The chain, oldest first.
    const std::vector<std::string>& chain() const { return m_chain; }
    void stop();

    // Every request so far, as "METHOD /path", in arrival order. Any thread.
    std::vector<std::string> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::vector<std::string> m_chain;
    std::map<std::string, std::string> m_next;      // version -> the version after it
    std::map<std::string, std::string> m_packages;  // version -> zip archive
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

#endif
