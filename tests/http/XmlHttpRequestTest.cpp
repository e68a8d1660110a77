#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "ScriptTestSupport.h"
#include "XMLHTTPRequest.h"

namespace {

// One request object `x`; each call of its callback logs "status:text:readyState", the text as character
// codes beyond ASCII, and checks that it was called with no this and no arguments.
const char kScript[] =
    "var log = [];"
    "function codes(t) { return Array.from(t, c => c.charCodeAt(0) < 128 ? c : '#' + "
    "c.charCodeAt(0)).join(''); }"
    "function watch(r) {"
    "  r.onreadystatechange = function () {"
    "    'use strict';"
    "    if (this != null || arguments.length !== 0) log.push('bad call');"
    "    log.push(r.status + ':' + codes(r.responseText) + ':' + r.readyState);"
    "  };"
    "  return r;"
    "}"
    "var x = watch(new XMLHttpRequest());";

class XmlHttpRequestTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        testCore()->reset();
        ASSERT_NE(evalToString(kScript), "<failed>");
    }
    std::string log() { return evalToString("log.join(' / ')"); }
    bool framesUntilLogged(int count) {
        const std::string expression = "log.length >= " + std::to_string(count);
        return framesUntil([&] { return evalToString(expression.c_str()) == "true"; });
    }
    std::string quoted(const std::string& path) { return "'" + server->url(path) + "'"; }
    void collectGarbage() {
        JSContext* cx = testCore()->getGlobalContext();
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    }
};

}  // namespace

TEST_F(XmlHttpRequestTest, FunctionsComeWithGetRequestFirst) {
    EXPECT_EQ(evalToString(
                  "Object.keys(XMLHttpRequest.prototype).filter(n => typeof Object.getOwnPropertyDescriptor("
                  "XMLHttpRequest.prototype, n).value === 'function').map(n => n + "
                  "XMLHttpRequest.prototype[n].length).join()"),
              "getRequest0,open0,abort0,send0,setRequestHeader0,getAllResponseHeaders0,getResponseHeader0,"
              "overrideMimeType0");
    EXPECT_EQ(evalToString("[x.readyState, x.status, x.onreadystatechange === null, "
                           "new XMLHttpRequest().onreadystatechange].join()"),
              "0,0,false,");
}

TEST_F(XmlHttpRequestTest, RejectedGetRequestStartsNothing) {
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"x.getRequest()", "threw:invalid call: getRequest"},
        {"x.getRequest('a', 'b')", "threw:invalid call: getRequest"},
        {"x.getRequest({toString() { throw new Error('no text'); }})", "threw:no text"},
        {"x.getRequest('\\uD800')", "threw:Error processing arguments"},
        {"XMLHttpRequest.prototype.getRequest.call({}, 'u')",
         "threw:Invalid object call for function getRequest"},
        {"XMLHttpRequest.prototype.open.call(1)", "threw:Invalid object call for function open"},
        {"x.open('GET')", "threw:invalid call: open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.call), c.result);
    }
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(log(), "");
}

// CR, LF or NUL anywhere in a header's name or value would end its line and add lines of the script's
// making (more headers, even a second request): the call fails and nothing of it is sent. A NUL counts
// where it stands, not only as the end of the text. A toString is asked once, so the text checked is the
// text sent.
TEST_F(XmlHttpRequestTest, HeaderTextsThatWouldEndTheirLineAreRefused) {
    server->answer("/get", 200, "ok");
    const char* const refused[] = {
        "'X-A', 'v\\r\\nX-Injected: yes\\r\\nHost: evil.example'",
        "'X-A', 'v\\nX-Injected: yes'",
        "'X-A', 'v\\rX-Injected: yes'",
        "'X-A', 'v\\0\\r\\nX-Injected: yes'",
        "'X-A', 'v\\0'",
        "'X-A\\r\\nX-Injected: yes\\r\\nX-B', 'v'",
        "'X-A\\0', 'v'",
        "'X-A', {toString() { return 'v\\nX-Injected: yes'; }}",
    };
    evalToString(("x.open('GET', " + quoted("/get") + ")").c_str());
    for (const char* arguments : refused) {
        EXPECT_EQ(outcome(std::string("x.setRequestHeader(") + arguments + ")"),
                  "threw:setRequestHeader: a header name or value holds CR, LF or NUL")
            << arguments;
    }
    evalToString("var asked = 0");
    EXPECT_EQ(
        outcome(
            "x.setRequestHeader('X-C', {toString() { return asked++ ? 'v\\nX-Injected: yes' : 'clean'; }})"),
        "ok:undefined");
    evalToString("x.send()");
    ASSERT_TRUE(framesUntilLogged(1));
    EXPECT_EQ(server->requests(), std::vector<std::string>{"GET /get"});
    EXPECT_EQ(server->lastHeader("X-C"), "clean");
    EXPECT_EQ(server->lastHeader("X-A"), "");
    EXPECT_EQ(server->lastHeader("X-Injected"), "");
    EXPECT_EQ(server->lastHeader("Host"), "127.0.0.1:" + std::to_string(server->port()));
}

TEST_F(XmlHttpRequestTest, QuickOutcomesSetStatusAndTextButNotReadyState) {
    server->answer("/ok", 200, "hello");
    server->answer("/missing", 404, "not here");
    server->answer("/utf8", 200, "\xC3\xA9");
    server->answer("/nul", 200, std::string("ab\0cd", 5));
    server->answer("/empty", 200, "");
    const std::string refused = "'http://127.0.0.1:" + std::to_string(refusedPort()) + "/'";
    const struct {
        std::string url;
        const char* logged;
    } cases[] = {
        {quoted("/ok"), "200:hello:0"},      {quoted("/missing"), "200:not here:0"},
        {refused, "0:not here:0"},  // a failure changes only the status
        {quoted("/utf8"), "200:#195#169:0"}, {quoted("/nul"), "200:ab:0"},
        {quoted("/empty"), "200::0"},  // falls back to the engine's data, which is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        evalToString("log = []");
        EXPECT_EQ(outcome("x.getRequest(" + c.url + ")"), "ok:undefined");
        ASSERT_TRUE(framesUntilLogged(1));
        EXPECT_EQ(log(), c.logged);
    }
    EXPECT_EQ(evalToString("x.getAllResponseHeaders()"), "");
}

TEST_F(XmlHttpRequestTest, QuickTextSurvivesALaterOpenAndSend) {
    server->answer("/quick", 200, "quick");
    server->answer("/engine", 200, "engine");
    evalToString(("x.getRequest(" + quoted("/quick") + ")").c_str());
    ASSERT_TRUE(framesUntilLogged(1));
    evalToString(("x.open('GET', " + quoted("/engine") + "); x.send()").c_str());
    ASSERT_TRUE(framesUntilLogged(2));
    EXPECT_EQ(log(), "200:quick:0 / 200:quick:4");
    EXPECT_EQ(evalToString("x.response"), "engine");
}

TEST_F(XmlHttpRequestTest, TwoGetRequestsOnOneObjectEachCall) {
    server->answer("/one", 200, "one");
    server->answer("/two", 200, "two");
    server->stall("/two");
    evalToString(("x.getRequest(" + quoted("/one") + "); x.getRequest(" + quoted("/two") + ")").c_str());
    ASSERT_TRUE(framesUntilLogged(1));
    server->release();
    ASSERT_TRUE(framesUntilLogged(2));
    EXPECT_EQ(log(), "200:one:0 / 200:two:0");
}

TEST_F(XmlHttpRequestTest, WithoutCallbackTheOutcomeOnlySetsStatusAndText) {
    server->answer("/ok", 200, "quiet");
    evalToString(("var y = new XMLHttpRequest(); y.getRequest(" + quoted("/ok") + ")").c_str());
    ASSERT_TRUE(framesUntil([&] { return evalToString("y.status") == "200"; }));
    EXPECT_EQ(evalToString("y.responseText"), "quiet");
}

TEST_F(XmlHttpRequestTest, OpenAndSendThroughTheEngineClient) {
    server->answer("/get", 200, "\xC3\xA9");
    server->answer("/post", 200, "posted");
    server->answer("/missing", 404, "not here");
    evalToString(
        ("x.open('GET', " + quoted("/get") + "); x.setRequestHeader('X-Zelvo', 'yes'); x.send()").c_str());
    ASSERT_TRUE(framesUntilLogged(1));
    EXPECT_EQ(log(), "200:#195#169:4");
    EXPECT_EQ(server->lastHeader("X-Zelvo"), "yes");
    EXPECT_EQ(evalToString(
                  "[x.statusText, x.getResponseHeader('content-type'), x.getResponseHeader('none')].join()"),
              "OK,text/plain,");
    EXPECT_NE(evalToString("x.getAllResponseHeaders()").find("Content-Type: text/plain\r\n"),
              std::string::npos);

    // Headers set for the engine path are not sent by getRequest.
    evalToString(("x.open('GET', " + quoted("/get") +
                  "); x.setRequestHeader('X-Zelvo', 'yes');"
                  "x.getRequest(" +
                  quoted("/post") + ")")
                     .c_str());
    ASSERT_TRUE(framesUntilLogged(2));
    EXPECT_EQ(server->lastHeader("X-Zelvo"), "");

    evalToString(("x.open('POST', " + quoted("/post") + "); x.send('a=1')").c_str());
    ASSERT_TRUE(framesUntilLogged(3));
    EXPECT_EQ(server->lastBody(), "a=1");
    evalToString(
        ("var z = watch(new XMLHttpRequest()); z.open('GET', " + quoted("/missing") + "); z.send()").c_str());
    ASSERT_TRUE(framesUntilLogged(4));
    EXPECT_EQ(log(), "200:#195#169:4 / 200:posted:1 / 200:posted:4 / 404:not here:4");
}

// A request object lives while the script holds it or a transfer of it is outstanding, then goes with its
// native.
TEST_F(XmlHttpRequestTest, AbandonedRequestIsCollectedAfterItsTransfer) {
    server->stall("/slow");
    collectGarbage();
    const size_t before = MinXmlHttpRequest::instanceCount();
    evalToString(("(function () { var a = watch(new XMLHttpRequest()); a.getRequest(" + quoted("/slow") +
                  "); var b = watch(new XMLHttpRequest()); b.open('GET', " + quoted("/slow") +
                  "); b.send();"
                  "new XMLHttpRequest(); })()")
                     .c_str());
    ASSERT_TRUE(server->waitForRequests(2));
    collectGarbage();
    // The two with transfers under way stay; the idle one has gone.
    EXPECT_EQ(MinXmlHttpRequest::instanceCount(), before + 2);
    server->release();
    ASSERT_TRUE(framesUntilLogged(2));
    collectGarbage();
    EXPECT_EQ(MinXmlHttpRequest::instanceCount(), before);
}

// After a reset the outcome has no script object to reach: it is dropped, and the natives go.
TEST_F(XmlHttpRequestTest, ResetWithTransfersOutstandingDropsTheirOutcomes) {
    server->stall("/slow");
    const size_t before = MinXmlHttpRequest::instanceCount();
    evalToString(
        ("x.getRequest(" + quoted("/slow") + "); x.open('GET', " + quoted("/slow") + "); x.send()").c_str());
    ASSERT_TRUE(server->waitForRequests(2));
    testCore()->reset();
    ASSERT_NE(evalToString("var log = []; 'ok'"), "<failed>");
    server->release();
    ASSERT_TRUE(framesUntil([&] { return MinXmlHttpRequest::instanceCount() < before; }));
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(log(), "");
}

TEST_F(XmlHttpRequestTest, AbortDropsTheOutcomeOfEarlierSends) {
    server->answer("/first", 200, "first");
    server->stall("/first");
    server->answer("/second", 200, "second");
    evalToString(("x.open('GET', " + quoted("/first") +
                  "); x.send(); x.abort();"
                  "x.open('GET', " +
                  quoted("/second") + "); x.send()")
                     .c_str());
    ASSERT_TRUE(server->waitForRequests(1));
    server->release();
    ASSERT_TRUE(framesUntilLogged(1));
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(log(), "200:second:4");
}
