/*
 * Drives CCHttpClient against the fixture's loopback server and records each dispatched response,
 * with the frame it arrived in, through a Target callback. One helper builds and sends each
 * request, handing its own reference to the client, and the tests then run frames until enough
 * responses are recorded. The cases check the outcome text for success, HTTP errors, redirects,
 * refused and timed-out connections, and a worker thread that fails to start. They also check that
 * the single worker runs transfers in sending order while the main loop hands out at most one
 * response per frame. Timeouts are changed only briefly and put back to their defaults of 30 and
 * 60.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "HttpTestSupport.h"
#include "LoopbackServer.h"
#include "RefusedThreadStarts.h"
#include "network/HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// Writes each dispatched response as "<tag> <succeeded> <code> [<error>] <body>" with the frame it came in.
class Target : public CCObject {
public:
    void onResponse(CCNode*, void* data) {
        // The client passes the response as the untyped data argument; the node argument is not
        // used.
        auto* response = static_cast<CCHttpResponse*>(data);
        const std::vector<char>& body = *response->getResponseData();
        lines.push_back(std::string(response->getHttpRequest()->getTag()) + " " +
                        (response->isSucceed() ? "ok " : "failed ") +
                        std::to_string(response->getResponseCode()) + " [" + response->getErrorBuffer() +
                        "] " + std::string(body.begin(), body.end()));
        // The frame count at callback time shows which frame dispatched each response.
        frames.push_back(CCDirector::sharedDirector()->getTotalFrames());
    }
    std::vector<std::string> lines;
    std::vector<unsigned int> frames;
};

class HttpClientTest : public HttpFixture {
protected:
    void send(CCHttpRequest::HttpRequestType type, const std::string& url, const char* tag,
              const std::string& body = "", const std::vector<std::string>& headers = {}) {
        // The client must keep a reference of its own, because this one is dropped right after
        // send while the request may still be waiting.
        CCHttpRequest* request = new CCHttpRequest();
        request->setRequestType(type);
        request->setUrl(url.c_str());
        request->setTag(tag);
        request->setRequestData(body.data(), static_cast<unsigned int>(body.size()));
        request->setHeaders(headers);
        // The request retains the target until its response has been dispatched, as the
        // retain-count test checks.
        request->setResponseCallback(&target, callfuncND_selector(Target::onResponse));
        CCHttpClient::getInstance()->send(request);
        request->release();
    }
    bool framesUntilResponses(size_t count) {
        // True once count responses are recorded, within however many frames framesUntil lets run.
        return framesUntil([&] { return target.lines.size() >= count; });
    }

    Target target;
};

}  // namespace

TEST_F(HttpClientTest, OutcomesOfGetAndPost) {
    server->answer("/nul", 200, std::string("ab\0cd", 5));
    server->answer("/empty", 200, "");
    server->answer("/missing", 404, "error page");
    server->answer("/target", 200, "arrived");
    // The last argument redirects to /target: GET follows it, while POST stops at the 302 and
    // fails with that response's body.
    server->answer("/moved", 302, "moved", "/target");
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusedPort()) + "/";
    const struct {
        CCHttpRequest::HttpRequestType type;
        std::string url;
        std::string expected;  // a trailing "*": the line starts with the rest
    } cases[] = {
        {CCHttpRequest::kHttpGet, server->url("/nul"), std::string("t ok 200 [] ab\0cd", 17)},
        {CCHttpRequest::kHttpGet, server->url("/empty"), "t ok 200 [] "},
        {CCHttpRequest::kHttpGet, refused, "t failed -1 [Failed to connect*"},
        // A completion with another status carries no message, not the one of the failure before it.
        {CCHttpRequest::kHttpGet, server->url("/missing"), "t failed 404 [] error page"},
        {CCHttpRequest::kHttpGet, server->url("/moved"), "t ok 200 [] arrived"},
        {CCHttpRequest::kHttpPost, server->url("/moved"), "t failed 302 [] moved"},
        {CCHttpRequest::kHttpPost, server->url("/target"), "t ok 200 [] arrived"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Lines are cleared for each case so the check always reads index 0.
        target.lines.clear();
        send(c.type, c.url, "t", "a=1");
        ASSERT_TRUE(framesUntilResponses(1));
        // Error texts end in details that vary, so those cases compare only the part before the
        // star.
        if (c.expected.back() == '*') {
            EXPECT_EQ(target.lines[0].substr(0, c.expected.size() - 1),
                      c.expected.substr(0, c.expected.size() - 1));
        } else {
            EXPECT_EQ(target.lines[0], c.expected);
        }
    }
    // Only the last request, the POST to /target, is checked here: it carried "a=1" and the form
    // Content-Type, though the request set no header.
    EXPECT_EQ(server->lastBody(), "a=1");
    EXPECT_EQ(server->lastHeader("Content-Type"), "application/x-www-form-urlencoded");
}

// A worker that cannot start fails the request through its callback, as a failed transfer does; the
// next request starts one.
TEST_F(HttpClientTest, AWorkerThatCannotStartFailsTheRequest) {
    server->answer("/target", 200, "arrived");
    // Dropping the client means the next send has to start a worker thread, which the refusal
    // inside the block then stops.
    CCHttpClient::destroyInstance();
    {
        RefusedThreadStarts refused;
        send(CCHttpRequest::kHttpGet, server->url("/target"), "refused");
    }
    // The refused request still gets its callback, with code -1 and the thread error in the
    // message, and the later send starts a new worker.
    ASSERT_TRUE(framesUntilResponses(1));
    send(CCHttpRequest::kHttpGet, server->url("/target"), "later");
    ASSERT_TRUE(framesUntilResponses(2));
    EXPECT_EQ(target.lines, (std::vector<std::string>{
                                "refused failed -1 [the HTTP client's worker thread cannot start: Resource "
                                "temporarily unavailable] ",
                                "later ok 200 [] arrived"}));
}

TEST_F(HttpClientTest, HeadersGoWithTheRequest) {
    server->answer("/h", 200, "");
    send(CCHttpRequest::kHttpGet, server->url("/h"), "h", "", {"X-Zelvo: yes"});
    ASSERT_TRUE(framesUntilResponses(1));
    EXPECT_EQ(server->lastHeader("X-Zelvo"), "yes");
}

// One worker, one transfer at a time: a stalled transfer holds back the ones sent after it.
TEST_F(HttpClientTest, TransfersRunOneAtATimeAndAnswerInSendingOrderOnePerFrame) {
    server->stall("/first");
    server->answer("/second", 200, "2");
    server->answer("/third", 200, "3");
    send(CCHttpRequest::kHttpGet, server->url("/first"), "same");
    send(CCHttpRequest::kHttpGet, server->url("/second"), "same");
    send(CCHttpRequest::kHttpGet, server->url("/third"), "same");
    // Waiting until the server holds /first makes sure the worker is busy with it before any
    // frames run.
    ASSERT_TRUE(server->waitForRequests(1));
    // Twenty frames give the worker time to start another transfer if it could, yet only /first
    // has reached the server.
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(server->requests(), std::vector<std::string>{"GET /first"});
    // Releasing /first lets the two queued transfers run, in the order they were sent.
    server->release();
    ASSERT_TRUE(framesUntilResponses(3));
    EXPECT_EQ(target.lines,
              (std::vector<std::string>{"same ok 200 [] ", "same ok 200 [] 2", "same ok 200 [] 3"}));
    EXPECT_EQ(server->requests(), (std::vector<std::string>{"GET /first", "GET /second", "GET /third"}));
    // All three were waiting by the last frame or earlier, yet each frame dispatches one.
    EXPECT_LT(target.frames[0], target.frames[1]);
    EXPECT_LT(target.frames[1], target.frames[2]);
}

TEST_F(HttpClientTest, ManyWaitingResponsesGoOnePerFrame) {
    server->answer("/r", 200, "r");
    server->stall("/stall");
    for (int i = 0; i < 5; ++i) {
        send(CCHttpRequest::kHttpGet, server->url("/r"), "r");
    }
    send(CCHttpRequest::kHttpGet, server->url("/stall"), "s");
    // The worker took the stalled one only after it had handed over the five before it.
    ASSERT_TRUE(server->waitForRequests(6));
    // The count before these frames: the i-th frame then hands out the i-th waiting response,
    // recorded as first + i.
    const unsigned int first = CCDirector::sharedDirector()->getTotalFrames();
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    ASSERT_EQ(target.frames.size(), 5u);
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(target.frames[i], first + i);
    }
    // The stalled request is released and answered so none is left pending when the test ends.
    server->release();
    ASSERT_TRUE(framesUntilResponses(6));
}

TEST_F(HttpClientTest, RequestHoldsItsTargetUntilItGoes) {
    server->answer("/r", 200, "r");
    // Taken before the send: the request adds one reference and drops it after the callback.
    const unsigned int before = target.retainCount();
    send(CCHttpRequest::kHttpGet, server->url("/r"), "r");
    EXPECT_EQ(target.retainCount(), before + 1);
    ASSERT_TRUE(framesUntilResponses(1));
    EXPECT_EQ(target.retainCount(), before);
}

TEST_F(HttpClientTest, SlowStalledTransferFailsAtTheTransferLimit) {
    CCHttpClient* client = CCHttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    // A read limit of 2 seconds is what ends the transfer the server stalls.
    client->setTimeoutForRead(2);
    server->stall("/stall");
    send(CCHttpRequest::kHttpGet, server->url("/stall"), "s");
    const bool answered = framesUntilResponses(1);
    // Restored before the assertion, because a failed ASSERT returns at once and would leave the
    // 2-second limit to later tests.
    client->setTimeoutForRead(60);
    ASSERT_TRUE(answered);
    EXPECT_EQ(target.lines[0].substr(0, 28), "s failed -1 [Operation timed");
}

TEST_F(HttpClientTest, SlowUnansweredConnectionFailsAtTheConnectLimit) {
    CCHttpClient* client = CCHttpClient::getInstance();
    client->setTimeoutForConnect(2);
    LoopbackServer unanswering(0);
    // With its backlog filled, the server leaves the client's connection unanswered, so only the
    // 2-second connect limit can end it.
    unanswering.fillBacklog();
    send(CCHttpRequest::kHttpGet, "http://127.0.0.1:" + std::to_string(unanswering.port()) + "/", "c");
    const bool answered = framesUntilResponses(1);
    // Restored before asserting for the same reason as the read limit above.
    client->setTimeoutForConnect(30);
    ASSERT_TRUE(answered);
    EXPECT_NE(target.lines[0].find("Timeout was reached"), std::string::npos) << target.lines[0];
}
