#ifndef ZELVO_TESTS_RAW_ANSWER_SERVER_H
#define ZELVO_TESTS_RAW_ANSWER_SERVER_H

#include <atomic>
#include <string>
#include <thread>

// A server on 127.0.0.1 that answers every connection with the same bytes, whatever was asked: for
// answers no sound server gives (a length that lies, a body cut short). After the bytes it closes the
// connection, or with `hold` keeps it open until the client goes or the server ends.
class RawAnswerServer {
public:
    explicit RawAnswerServer(std::string answer, bool hold = false);
    ~RawAnswerServer();
    RawAnswerServer(const RawAnswerServer&) = delete;
    RawAnswerServer& operator=(const RawAnswerServer&) = delete;

    std::string url(const std::string& path) const;
    // How many connections have reached the server so far.
    int connections() const { return connections_; }

private:
    void serve();
    void answer(int connection);

    const std::string answer_;
    const bool hold_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// An answer that announces `announced` body bytes and brings `body`.
std::string answerAnnouncing(unsigned long long announced, const std::string& body);

#endif
