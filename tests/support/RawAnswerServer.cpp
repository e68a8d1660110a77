#include "RawAnswerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

// Waits up to 50 ms for the descriptor to become readable, so that the stop flag is seen.
bool readable(int fd) {
    pollfd entry = {fd, POLLIN, 0};
    return poll(&entry, 1, 50) > 0;
}

}  // namespace

RawAnswerServer::RawAnswerServer(std::string answer, bool hold) : answer_(std::move(answer)), hold_(hold) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no loopback listener");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawAnswerServer::~RawAnswerServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string RawAnswerServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawAnswerServer::serve() {
    while (!stop_) {
        if (!readable(listener_))
            continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection >= 0) {
            ++connections_;
            answer(connection);
            close(connection);
        }
    }
}

void RawAnswerServer::answer(int connection) {
    // The request's head is read first: a connection closed with unread bytes would be reset, and the
    // client would see the reset rather than the answer.
    std::string request;
    char chunk[4096];
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
        if (!readable(connection))
            continue;
        const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        request.append(chunk, n);
    }
    for (size_t sent = 0; !stop_ && sent < answer_.size();) {
        const ssize_t n = send(connection, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
    if (!hold_)
        shutdown(connection, SHUT_WR);
    // Whatever else the client sends is taken until it goes.
    while (!stop_) {
        if (readable(connection) && recv(connection, chunk, sizeof chunk, 0) <= 0)
            return;
    }
}

std::string answerAnnouncing(unsigned long long announced, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(announced) +
           "\r\n\r\n" + body;
}
