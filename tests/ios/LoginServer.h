#ifndef ZELVO_TESTS_IOS_LOGINSERVER_H
#define ZELVO_TESTS_IOS_LOGINSERVER_H

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A login verification server on 127.0.0.1: answers /sdk/ios/ky/login.php with the answers given, in
// order (then with an empty body), and notes each request's raw target and its decoded "key".
class LoginServer {
public:
    LoginServer();
    ~LoginServer();

    // "127.0.0.1:PORT".
    std::string host() const;
    void answer(const std::string& body);
    std::vector<std::string> targets() const;
    std::vector<std::string> keys() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<std::string> answers_;
    std::vector<std::string> targets_, keys_;
};

#endif
