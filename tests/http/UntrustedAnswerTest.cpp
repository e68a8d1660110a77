#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HttpTestSupport.h"
#include "RawAnswerServer.h"
#include "ScriptTestSupport.h"
#include "network/CurlSetup.h"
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
