#include <gtest/gtest.h>

#include <string>

#include "HttpTestSupport.h"
#include "RawAnswerServer.h"
#include "ScriptTestSupport.h"
#include "script/ScriptApi.h"

namespace {

// Every script path of both clients, each logging "<client> <outcome>": the script HTTP service (engine
// client) through its global functions, XMLHttpRequest's "send" (engine client) and "getRequest" (quick
// request) through their status.
const char kScript[] =
    "var log = [];"
    "function onHttpData(tag, body) { log.push(tag + ' data ' + body.length); }"
    "function onHttpError(tag, text) { log.push(tag + ' error'); }"
    "function watch(name) {"
    "  var r = new XMLHttpRequest();"
    "  r.onreadystatechange = function () { log.push(name + ' ' + r.status); };"
    "  return r;"
    "}"
    "function fetchAll(url) {"
    "  http.get(url, 'get');"
    "  http.post(url, 'post', 'x=1');"
    "  var s = watch('send'); s.open('GET', url); s.send();"
    "  watch('getRequest').getRequest(url);"
    "}";

class UntrustedAnswerTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        useCallback(jsb_register_socket);
        testCore()->reset();
        ASSERT_NE(evalToString(kScript), "<failed>");
    }
};

}  // namespace

// A length is the server's word: a body that ends before it fails the transfer in every client, and an
// announcement of any size reserves no more than a bounded room.
TEST_F(UntrustedAnswerTest, EveryClientFailsABodyShorterThanAnnounced) {
    for (const unsigned long long announced : {10ull, 1ull << 40, 1ull << 62}) {
        SCOPED_TRACE(announced);
        RawAnswerServer server(answerAnnouncing(announced, "hello"));
        evalToString("log = []");
        ASSERT_EQ(outcome("fetchAll('" + server.url("/a.txt") + "')"), "ok:undefined");
        // Well within the quick request's 10-second limit: the failure comes from the answer itself.
        ASSERT_TRUE(framesUntil([] { return evalToString("log.length") == "4"; }, 8))
            << evalToString("log.join()");
        EXPECT_EQ(evalToString("log.sort().join()"), "get error,getRequest 0,post error,send 0");
    }
}
