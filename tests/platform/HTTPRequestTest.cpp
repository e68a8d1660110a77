// The asynchronous GET against a loopback server: answers of any status reach requestFinished on the main
// thread, and an answer over the limit or no server at all reach requestFailed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "HTTPRequest.h"
#ifdef ZELVO_FAILING_ALLOCATIONS
#include "FailingAllocations.h"
#endif
#include "RawAnswerServer.h"
#include "RefusedThreadStarts.h"
#include "platform/CCRunLoop.h"

namespace {

// A loopback port that was free a moment ago: nothing listens there.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct Outcome : HTTPRequestDelegate {
    void requestFinished(HTTPRequest* request) override { note("finished", request); }
    void requestFailed(HTTPRequest* request) override { note("failed", request); }
    void note(const char* how, HTTPRequest* request) {
        calls.push_back(how);
        body = request->responseString();
        status = request->responseStatusCode();
        error = request->error();
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    std::vector<std::string> calls;
    std::string body, error;
    long status = 0;
    bool onMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();
};

// Below the answer limit, above what the out-of-memory test lets a body grow to.
const size_t kLargeBytes = 600 << 10;

class HTTPRequestTest : public testing::Test {
protected:
    void SetUp() override {
        server.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("key=" + req.get_param_value("key"), "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>no</html>", "text/html");
        });
        // Served from one buffer in small pieces, so that the server itself needs no large allocation.
        server.Get("/large", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(largeBody.size(), "text/plain",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(largeBody.data() + offset,
                                                           std::min<size_t>(length, 4096));
                                     });
        });
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HTTPRequest::kMaxResponseBytes + 1, 'x'), "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        server.stop();
        thread.join();
    }

    Outcome fetch(const std::string& url) {
        Outcome outcome;
        {
            std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(NSURL::URLWithString(url));
            request->setDelegate(&outcome);
            request->startAsynchronous();
            request->startAsynchronous();
        }  // the transfer holds the request
        EXPECT_TRUE(
            cocos2d::CCRunLoop::sharedRunLoop()->runUntil([&outcome] { return !outcome.calls.empty(); }, 60));
        return outcome;
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    const std::string largeBody = std::string(kLargeBytes, 'x');
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(HTTPRequestTest, AnswersOfAnyStatusFinishOnTheMainThread) {
    Outcome ok = fetch(base() + "/ok?key=a%26b");
    EXPECT_EQ(ok.calls, std::vector<std::string>{"finished"});
    EXPECT_EQ(ok.body, "key=a&b");
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.error.empty());
    EXPECT_TRUE(ok.onMainThread);

    Outcome missing = fetch(base() + "/missing");
    EXPECT_EQ(missing.calls, std::vector<std::string>{"finished"});
    EXPECT_EQ(missing.status, 404);
}

// Each fails with a reason and no body, also a whole login answer under an announced length that libcurl
// cannot hold: read to the close, a cut answer would pass for whole.
TEST_F(HTTPRequestTest, OversizedAnswerNoServerAndOtherSchemesFailWithAReason) {
    const int closedPort = freePort();
    const std::string login = R"({"status":0,"session":"s","userid":"u"})";
    RawAnswerServer beyondOffT(answerAnnouncing(1ull << 63, login));
    RawAnswerServer largest(answerAnnouncing(~0ull, login));

    const std::string urls[] = {base() + "/huge",
                                "http://127.0.0.1:" + std::to_string(closedPort) + "/ok",
                                "file:///etc/hostname",
                                "not an address",
                                beyondOffT.url("/login.php"),
                                largest.url("/login.php")};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Outcome outcome = fetch(url);
        EXPECT_EQ(outcome.calls, std::vector<std::string>{"failed"});
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_TRUE(outcome.body.empty());
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST_F(HTTPRequestTest, ARequestWhoseThreadCannotStartFailsOnTheMainThread) {
    const Outcome outcome = [this] {
        RefusedThreadStarts refused;
        return fetch(base() + "/ok");
    }();
    EXPECT_EQ(outcome.calls, std::vector<std::string>{"failed"});
    EXPECT_EQ(outcome.error, "the request's thread cannot start: Resource temporarily unavailable");
    EXPECT_TRUE(outcome.onMainThread);
}

#ifdef ZELVO_FAILING_ALLOCATIONS
// A body that finds no memory as it grows fails the request; the exception never crosses libcurl's frames.
TEST_F(HTTPRequestTest, ABodyThatFindsNoMemoryFailsTheRequest) {
    const Outcome outcome = [this] {
        FailingAllocations failing(kLargeBytes / 2);
        return fetch(base() + "/large");
    }();
    EXPECT_EQ(outcome.calls, std::vector<std::string>{"failed"});
    EXPECT_EQ(outcome.error, "out of memory");
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(fetch(base() + "/large").body.size(), kLargeBytes);
}

#endif

}  // namespace
