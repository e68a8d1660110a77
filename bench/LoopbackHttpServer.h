#ifndef ZELVO_BENCH_LOOPBACK_HTTP_SERVER_H
#define ZELVO_BENCH_LOOPBACK_HTTP_SERVER_H

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 (any free port), serving on a thread of its own from start() to its end.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() = default;
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer() {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    // For the routes, which are set before start().
    httplib::Server& routes() { return server_; }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the accept loop runs would not end it.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Answers with `bytes`, their length announced, in writes of at most 64 KiB; `bytes` outlive the answer.
inline void answerInPieces(httplib::Response& response, const std::string& bytes, const char* type) {
    response.set_content_provider(
        bytes.size(), type, [&bytes](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(bytes.data() + offset, std::min<size_t>(length, 1 << 16));
        });
}

#endif
