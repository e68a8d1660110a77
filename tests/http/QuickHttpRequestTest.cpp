#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "RawAnswerServer.h"
#include "ScriptTestSupport.h"
#include "network/CCQuickNetwork.h"

using cocos2d::extension::CCQuickHTTPRequest;
using cocos2d::extension::CCQuickHTTPRequestDelegate;
using cocos2d::extension::CCQuickNetwork;

namespace {

// Writes each call as "finished <body bytes>" or "failed", and reads the body inside the call, as the
// users do.
class Recorder : public CCQuickHTTPRequestDelegate {
public:
    void requestFinished(CCQuickHTTPRequest* request) override {
        if (whenFinished)
            whenFinished(request);
        unsigned char* data = request->getResponseData();
        events.push_back("finished " +
                         std::string(reinterpret_cast<char*>(data), request->getResponseDataLength()));
        free(data);
        text = request->getResponseString();
    }
    void requestFailed(CCQuickHTTPRequest*) override { events.push_back("failed"); }

    std::vector<std::string> events;
    std::string text;
    std::function<void(CCQuickHTTPRequest*)> whenFinished;
};

class QuickHttpRequestTest : public HttpFixture {
protected:
    // Starts a GET and keeps a reference, so that the test sees when the request lets itself go.
    CCQuickHTTPRequest* get(Recorder* recorder, const std::string& url,
                            size_t limit = CCQuickHTTPRequest::kNoBodyLimit) {
        CCQuickHTTPRequest* request = CCQuickNetwork::createHTTPRequest(recorder, url.c_str(), 0, limit);
        request->retain();
        held_.push_back(request);
        return request;
    }
    // Frames until the request holds no reference but the test's: its worker has ended and it is done.
    bool framesUntilLetGo(CCQuickHTTPRequest* request) {
        return framesUntil([&] { return request->retainCount() == 1; });
    }
    void TearDown() override {
        for (CCQuickHTTPRequest* request : held_) {
            EXPECT_TRUE(framesUntilLetGo(request));
            request->release();
        }
        HttpFixture::TearDown();
    }

private:
    std::vector<CCQuickHTTPRequest*> held_;
};

}  // namespace

TEST_F(QuickHttpRequestTest, EveryCompletedAnswerIsDeliveredWithItsBody) {
    const std::string large(100000, 'x');  // several growth steps of the body
    server->answer("/target", 200, "target body");
    const struct {
        int status;
        std::string body;
        const char* location;
        std::string text;  // what getResponseString gives
    } cases[] = {
        {200, "hello", "", "hello"},
        {200, std::string("ab\0cd", 5), "", "ab"},
        {200, "", "", ""},
        {404, "missing page", "", "missing page"},
        {500, "server trouble", "", "server trouble"},
        {302, "moved", "/target", "moved"},  // not followed
        {200, large, "", large},
        {200, "\xC3\xA9", "", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server->answer("/case", c.status, c.body, c.location);
        Recorder recorder;
        CCQuickHTTPRequest* request = get(&recorder, server->url("/case"));
        ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
        EXPECT_EQ(recorder.events, std::vector<std::string>{"finished " + c.body});
        EXPECT_EQ(recorder.text, c.text);
        EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateCompleted);
        ASSERT_TRUE(framesUntilLetGo(request));
        EXPECT_EQ(recorder.events.size(), 1u);
    }
    for (const std::string& line : server->requests()) {
        EXPECT_EQ(line, "GET /case");
    }
}

TEST_F(QuickHttpRequestTest, RefusedConnectionFails) {
    Recorder recorder;
    CCQuickHTTPRequest* request = get(&recorder, "http://127.0.0.1:" + std::to_string(refusedPort()) + "/");
    ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateFailed);
}

TEST_F(QuickHttpRequestTest, SlowStalledServerFailsAfterTheTimeLimit) {
    server->stall("/stall");
    Recorder recorder;
    get(&recorder, server->url("/stall"));
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }, 30));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
}

TEST_F(QuickHttpRequestTest, CancelWhileRunningAbortsWithoutAnyCall) {
    server->stall("/stall");
    Recorder recorder;
    CCQuickHTTPRequest* request = get(&recorder, server->url("/stall"));
    ASSERT_TRUE(server->waitForRequests(1));
    frame();
    request->cancel();
    // libcurl's next progress call aborts the transfer while the server still stalls.
    ASSERT_TRUE(framesUntilLetGo(request));
    frame();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateFailed);
}

TEST_F(QuickHttpRequestTest, CancelInsideTheCallStillReadsTheBody) {
    server->answer("/body", 200, "still here");
    Recorder recorder;
    recorder.whenFinished = [](CCQuickHTTPRequest* request) { request->cancel(); };
    CCQuickHTTPRequest* request = get(&recorder, server->url("/body"));
    ASSERT_TRUE(framesUntilLetGo(request));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"finished still here"});
    EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateCompleted);
}

TEST_F(QuickHttpRequestTest, RequestsStartedInOneFrameRunInParallel) {
    server->stall("/one");
    server->stall("/two");
    Recorder first, second;
    get(&first, server->url("/one"));
    get(&second, server->url("/two"));
    // Both are at the server while neither has been answered.
    ASSERT_TRUE(server->waitForRequests(2));
    server->release();
    ASSERT_TRUE(framesUntil([&] { return !first.events.empty() && !second.events.empty(); }));
    EXPECT_EQ(first.events, std::vector<std::string>{"finished "});
    EXPECT_EQ(second.events, std::vector<std::string>{"finished "});
}

// The package loader counts on one call per request whatever the script engine does meanwhile.
TEST_F(QuickHttpRequestTest, ScriptEngineResetKeepsTheOneCall) {
    server->stall("/stall");
    Recorder recorder;
    CCQuickHTTPRequest* request = get(&recorder, server->url("/stall"));
    ASSERT_TRUE(server->waitForRequests(1));
    testCore()->reset();
    frame();
    server->release();
    ASSERT_TRUE(framesUntilLetGo(request));
    frame();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"finished "});
}

// The request is autoreleased and holds itself only while it runs: an unstarted one just goes.
TEST_F(QuickHttpRequestTest, UnstartedRequestGoesWithThePool) {
    Recorder recorder;
    CCQuickHTTPRequest* request = CCQuickHTTPRequest::createWithUrl(&recorder, server->url("/").c_str(), 0);
    EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateNotStarted);
    EXPECT_EQ(request->retainCount(), 1u);
    frame();
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(QuickHttpRequestTest, WorkerThatCannotStartFailsOnceAndGoes) {
    CCQuickHTTPRequest::setThreadStart(
        [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; });
    Recorder recorder;
    CCQuickHTTPRequest* request = get(&recorder, server->url("/"));
    CCQuickHTTPRequest::setThreadStart(pthread_create);
    ASSERT_TRUE(framesUntilLetGo(request));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(request->getState(), CCQuickHTTPRequest::kStateFailed);
    EXPECT_TRUE(server->requests().empty());
}

// The servers keep each connection open after their bytes: a failure before the 10-second limit comes
// from the limit itself, at the announced length or as the body grows past it.
TEST_F(QuickHttpRequestTest, BodyLimitEndsALongerBodyEarly) {
    const std::string unannounced = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const struct {
        std::string answer;
        bool hold;
        const char* event;
    } cases[] = {
        {answerAnnouncing(9, ""), true, "failed"},
        {answerAnnouncing(1ull << 62, ""), true, "failed"},
        {unannounced + "123456789", true, "failed"},
        {answerAnnouncing(8, "12345678"), true, "finished 12345678"},
        {unannounced + "12345678", false, "finished 12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        RawAnswerServer raw(c.answer, c.hold);
        Recorder recorder;
        CCQuickHTTPRequest* request = get(&recorder, raw.url("/"), 8);
        ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }, 8));
        EXPECT_EQ(recorder.events, std::vector<std::string>{c.event});
        ASSERT_TRUE(framesUntilLetGo(request));
    }
}
