#ifndef ZELVO_TESTS_HTTP_TEST_SERVER_H
#define ZELVO_TESTS_HTTP_TEST_SERVER_H

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// An HTTP server on 127.0.0.1 for the HTTP clients' tests. Unknown paths answer 404 with "no such path".
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();

    int port() const { return port_; }
    std::string url(const std::string& path) const;

    // GET and POST of the path answer with the status and body; a location makes it a redirect.
    void answer(const std::string& path, int status, const std::string& body,
                const std::string& location = "");
    // Requests of the path get no answer until release() (or the server's end).
    void stall(const std::string& path);
    void release();

    // Every request so far as "<method> <path and query>", in arrival order.
    std::vector<std::string> requests() const;
    // The body of the request that arrived as number `index` (from 0), and of the last one.
    std::string requestBody(size_t index) const;
    std::string lastBody() const;
    // A header of the last request to arrive.
    std::string lastHeader(const std::string& name) const;
    // Waits up to 20 seconds until `count` requests have arrived.
    bool waitForRequests(size_t count) const;

private:
    struct Answer {
        int status = 200;
        std::string body;
        std::string location;
        bool stalled = false;
    };
    void serve(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool released_ = false;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::vector<std::string> bodies_;
    std::multimap<std::string, std::string> lastHeaders_;
};

// A loopback port on which nothing listens: connections to it are refused.
int refusedPort();

#endif
