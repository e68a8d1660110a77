#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <httplib.h>

HttpTestServer::HttpTestServer() : server_(new httplib::Server()) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that comes before the accept loop runs would not end it.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HttpTestServer::~HttpTestServer() {
    release();
    server_->stop();
    thread_.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::answer(const std::string& path, int status, const std::string& body,
                            const std::string& location) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = Answer{status, body, location, false};
}

void HttpTestServer::stall(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path].stalled = true;
}

void HttpTestServer::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

std::vector<std::string> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string HttpTestServer::requestBody(size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < bodies_.size() ? bodies_[index] : "";
}

std::string HttpTestServer::lastBody() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_.empty() ? "" : bodies_.back();
}

std::string HttpTestServer::lastHeader(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = lastHeaders_.find(name);
    return found == lastHeaders_.end() ? "" : found->second;
}

bool HttpTestServer::waitForRequests(size_t count) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= count; });
}

void HttpTestServer::serve(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(request.method + " " + request.target);
    bodies_.push_back(request.body);
    lastHeaders_ = {request.headers.begin(), request.headers.end()};
    changed_.notify_all();
    auto found = answers_.find(request.path);
    if (found == answers_.end()) {
        response.status = 404;
        response.set_content("no such path", "text/plain");
        return;
    }
    const Answer answer = found->second;
    if (answer.stalled) {
        changed_.wait(lock, [this] { return released_; });
    }
    lock.unlock();
    response.status = answer.status;
    if (!answer.location.empty()) {
        response.set_header("Location", answer.location);
    }
    response.set_content(answer.body, "text/plain");
}

int refusedPort() {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    close(descriptor);
    return ntohs(address.sin_port);
}
