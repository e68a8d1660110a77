#include "DemoServer.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "PackageZip.h"

namespace {

const char* const kNotFound = "<html><body><h1>404 Not Found</h1></body></html>";

bool readChain(const std::string& folder, std::vector<std::string>* chain, std::string* error) {
    std::ifstream in(folder + "/chain.txt");
    if (!in) {
        *error = "cannot read " + folder + "/chain.txt";
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty())
            continue;
        if (std::find(chain->begin(), chain->end(), line) != chain->end()) {
            *error = "version " + line + " is twice in " + folder + "/chain.txt";
            return false;
        }
        chain->push_back(line);
    }
    if (chain->empty()) {
        *error = folder + "/chain.txt lists no version";
        return false;
    }
    return true;
}

}  // namespace

DemoServer::DemoServer() = default;

DemoServer::~DemoServer() {
    stop();
}

bool DemoServer::start(const Options& options, int port, std::string* error) {
    if (!readChain(options.packages, &m_chain, error))
        return false;
    for (size_t i = 0; i < m_chain.size(); ++i) {
        m_next[m_chain[i]] = m_chain[i + 1 < m_chain.size() ? i + 1 : i];
        if (i > 0 && !zipFolder(options.packages + "/" + m_chain[i], options.paddingBytes,
                                &m_packages[m_chain[i]], error))
            return false;
    }

    m_server.reset(new httplib::Server());
    const bool print = options.printRequests;
    // Requests are noted as they arrive: the logger runs after the answer has gone, so a client's next
    // request on another connection could be logged before it.
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(req.method + " " + req.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (print) {
        m_server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            printf("server: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
            fflush(stdout);
        });
    }
    m_server->Get(R"(/kpt/([^/]+)/version\.txt)",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      auto next = m_next.find(req.matches[1].str());
                      if (next == m_next.end()) {
                          res.status = 404;
                          res.set_content(kNotFound, "text/html");
                          return;
                      }
                      res.set_content(next->second + "\n", "text/plain");
                  });
    const size_t rate = options.bytesPerSecond;
    // Answers HEAD as well, with the length and without the body.
    m_server->Get(R"(/kpt/([^/]+)/package\.zip)", [this, rate](const httplib::Request& req,
                                                               httplib::Response& res) {
        auto package = m_packages.find(req.matches[1].str());
        if (package == m_packages.end()) {
            res.status = 404;
            res.set_content(kNotFound, "text/html");
            return;
        }
        const std::string* bytes = &package->second;
        if (rate == 0) {
            res.set_content(*bytes, "application/zip");
            return;
        }
        // Twenty slices a second.
        const size_t slice = std::max<size_t>(rate / 20, 1);
        res.set_content_provider(
            bytes->size(), "application/zip", [bytes, slice](size_t offset, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sink.write(bytes->data() + offset, std::min(slice, bytes->size() - offset));
                return true;
            });
    });
    // SO_REUSEADDR alone: the library's default also sets SO_REUSEPORT, with which a second server on the
    // same port would quietly take half the requests.
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    errno = 0;
    m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                       : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0) {
        const int why = errno;
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) +
                 (why == EADDRINUSE ? ": address already in use"
                  : why != 0        ? ": " + std::string(strerror(why))
                                    : "");
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop that came before the accept loop runs would not end it.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::stop() {
    if (!m_thread.joinable())
        return;
    m_server->stop();
    m_thread.join();
}

std::vector<std::string> DemoServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}
