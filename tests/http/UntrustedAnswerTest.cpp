#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "RawAnswerServer.h"
#include "ScriptTestSupport.h"
#include "network/CurlSetup.h"
#include "script/ScriptApi.h"

namespace {

// Every script path of both clients, each logging "<client> <outcome>": the script HTTP service (engine
// client) through its global functions, XMLHttpRequest's "send" (engine client) and "getRequest" (quick
// request) through their status, with their texts in `texts`.
const char kScript[] =
    "var log = [], texts = [];"
    "function onHttpData(tag, body) { log.push(tag + ' data ' + body.length); }"
    "function onHttpError(tag, text) { log.push(tag + ' error'); }"
    "function watch(name) {"
    "  var r = new XMLHttpRequest();"
    "  r.onreadystatechange = function () { log.push(name + ' ' + r.status); texts.push(r.responseText); };"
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
// announcement of any size reserves no more than a bounded room. A length that libcurl cannot hold (2^63
// and above) fails as well, rather than being dropped for a read to the close.
TEST_F(UntrustedAnswerTest, EveryClientFailsABodyShorterThanAnnounced) {
    for (const unsigned long long announced : {10ull, 1ull << 40, 1ull << 62, 1ull << 63, ~0ull}) {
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

// An address reaches http and https only, whoever gave it: every client fails a transfer to a local file or
// to another protocol before it starts, so no file is read and no byte goes to the port.
TEST_F(UntrustedAnswerTest, EveryClientRefusesSchemesOtherThanHttp) {
    const std::string file = testFolder() + "/local-secret.txt";
    std::ofstream(file) << "local secret";
    RawAnswerServer port(answerAnnouncing(5, "hello"));
    const std::string hostAndPort = port.url("/").substr(strlen("http://"));
    for (const std::string& url :
         {"file://" + file, "gopher://" + hostAndPort + "_x", "dict://" + hostAndPort + "d:x"}) {
        SCOPED_TRACE(url);
        evalToString("log = []; texts = []");
        ASSERT_EQ(outcome("fetchAll('" + url + "')"), "ok:undefined");
        ASSERT_TRUE(framesUntil([] { return evalToString("log.length") == "4"; }, 8))
            << evalToString("log.join()");
        EXPECT_EQ(evalToString("log.sort().join()"), "get error,getRequest 0,post error,send 0");
        EXPECT_EQ(evalToString("texts.join('')"), "");
    }
    EXPECT_EQ(port.connections(), 0);
}

// A GET follows redirects to http and https addresses only, and 20 of them at most: a loop fails after the
// twentieth.
TEST_F(UntrustedAnswerTest, RedirectsStayOnHttpAndEndAfterTwenty) {
    for (int hop = 0; hop < 20; ++hop)
        server->answer("/hop" + std::to_string(hop), 302, "", "/hop" + std::to_string(hop + 1));
    server->answer("/hop20", 200, "arrived");
    server->answer("/loop", 302, "", "/loop");
    RawAnswerServer ftp("220 ready\r\n");
    server->answer("/to-ftp", 302, "", "ftp://" + ftp.url("/").substr(strlen("http://")));
    evalToString("log = []");
    for (const char* path : {"/hop0", "/loop", "/to-ftp"})
        evalToString(("http.get('" + server->url(path) + "', '" + path + "')").c_str());
    ASSERT_TRUE(framesUntil([] { return evalToString("log.length") == "3"; })) << evalToString("log.join()");
    EXPECT_EQ(evalToString("log.join()"), "/hop0 data 7,/loop error,/to-ftp error");
    const std::vector<std::string> requests = server->requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /loop"), 21);
    EXPECT_EQ(ftp.connections(), 0);
}

// A body of 64 MB arriving 16 KB at a time, under each announcement: the room always holds what came, is
// moved a logarithmic number of times, and never exceeds the first bound or four times what came.
TEST(BodyGrowthTest, RoomGrowsGeometricallyWhateverTheAnnouncement) {
    using cocos2d::extension::grownBodyCapacity;
    using cocos2d::extension::kFirstBodyReservation;
    const size_t step = 16 << 10;
    for (const size_t announced :
         {size_t(0), size_t(100), size_t(50) << 20, size_t(1) << 40, size_t(1) << 62}) {
        SCOPED_TRACE(announced);
        size_t capacity = 0;
        int moves = 0;
        for (size_t needed = step; needed <= (size_t(64) << 20); needed += step) {
            if (needed <= capacity)
                continue;
            capacity = grownBodyCapacity(capacity, needed, announced);
            ++moves;
            ASSERT_GE(capacity, needed);
            ASSERT_LE(capacity, std::max(kFirstBodyReservation, 4 * needed));
        }
        EXPECT_LE(moves, 13);
    }
}
