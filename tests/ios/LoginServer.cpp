#include "LoginServer.h"

#include <httplib.h>

LoginServer::LoginServer() : server_(new httplib::Server()) {
    server_->Get("/sdk/ios/ky/login.php", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        targets_.push_back(req.target);
        keys_.push_back(req.get_param_value("key"));
        res.set_content(answers_.empty() ? "" : answers_.front(), "application/json");
        if (!answers_.empty())
            answers_.pop_front();
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that comes before the accept loop runs would not end it.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoginServer::~LoginServer() {
    server_->stop();
    thread_.join();
}

std::string LoginServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LoginServer::answer(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(body);
}

std::vector<std::string> LoginServer::targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
}

std::vector<std::string> LoginServer::keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_;
}
