#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "HttpTestSupport.h"
#include "ScriptTestSupport.h"
#include "ServerHosts.h"
#include "base64.h"
#include "network/HttpClient.h"
#include "script/ScriptApi.h"

namespace {

// The game script's side: each answer as "data|tag|body" or "error|tag|text", every text shown as its
// character codes so that one character per byte is visible.
const char kCallbacks[] =
    "var answers = [];"
    "function codes(t) { return Array.from(t, c => c.charCodeAt(0) < 128 ? c : '#' + "
    "c.charCodeAt(0)).join(''); }"
    "function onHttpData(tag, body) { answers.push('data|' + codes(tag) + '|' + codes(body)); }"
    "function onHttpError(tag, text) { answers.push('error|' + codes(tag) + '|' + codes(text)); }";

class HttpScriptTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        useCallback(jsb_register_socket);
        testCore()->reset();
        ASSERT_NE(evalToString(kCallbacks), "<failed>");
    }
    std::string answers() { return evalToString("answers.join(' / ')"); }
    bool framesUntilAnswers(int count) {
        const std::string expression = "answers.length >= " + std::to_string(count);
        return framesUntil([&] { return evalToString(expression.c_str()) == "true"; });
    }
    // A script call as text, with the address quoted.
    std::string call(const std::string& function, const std::string& path, const std::string& rest) {
        return "http." + function + "('" + server->url(path) + "', " + rest + ")";
    }
};

// The gzip member that the Base64 text holds, inflated.
std::string inflateBase64(const std::string& text) {
    std::string member(text.size(), '\0');
    const int length =
        base64_decode(&member[0], const_cast<char*>(text.c_str()), static_cast<int>(text.size()));
    member.resize(length);
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    std::string out(4096, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&member[0]);
    stream.avail_in = static_cast<uInt>(member.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "<not one gzip member>";
}

}  // namespace

TEST_F(HttpScriptTest, AnswersReachTheGlobalFunctionsOneCharacterPerByte) {
    server->answer("/nul", 200, std::string("ab\0cd", 5));
    server->answer("/utf8", 200, "\xC3\xA9");
    server->answer("/empty", 200, "");
    server->answer("/missing", 404, "error page");
    server->answer("/target", 200, "arrived");
    server->answer("/moved", 302, "moved", "/target");
    const struct {
        std::string call;
        const char* answer;
    } cases[] = {
        {call("get", "/nul", "'t'"), "data|t|ab"},
        {call("get", "/utf8", "'\\u00e9'"), "data|#195#169|#195#169"},
        {call("get", "/empty", "'t'"), "data|t|"},
        {call("get", "/missing", "'t'"), "error|t|"},
        {call("get", "/moved", "'t'"), "data|t|arrived"},
        {call("post", "/moved", "'t', 'x=1'"), "error|t|"},
        {call("post", "/target", "'t', 'x=1'"), "data|t|arrived"},
        // Whatever "123" reaches, the call is accepted and the tag is "456".
        {"http.get(123, 456)", "error|456|*"},
    };
    // "123" may name an address that never answers: its wait stays within the frames below.
    cocos2d::extension::CCHttpClient::getInstance()->setTimeoutForConnect(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        evalToString("answers = []");
        EXPECT_EQ(outcome(c.call), "ok:undefined");
        ASSERT_TRUE(framesUntilAnswers(1));
        const std::string expected = c.answer;
        if (expected.back() == '*') {
            EXPECT_EQ(answers().substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
        } else {
            EXPECT_EQ(answers(), expected);
        }
    }
    cocos2d::extension::CCHttpClient::getInstance()->setTimeoutForConnect(30);
}

TEST_F(HttpScriptTest, PostBodyEndsAtItsFirstNul) {
    server->answer("/p", 200, "");
    EXPECT_EQ(outcome(call("post", "/p", "'t', 'a=1\\0b=2'")), "ok:undefined");
    ASSERT_TRUE(framesUntilAnswers(1));
    EXPECT_EQ(server->lastBody(), "a=1");
}

TEST_F(HttpScriptTest, SameTagAnswersComeInSendingOrder) {
    server->answer("/one", 200, "1");
    server->answer("/two", 200, "2");
    evalToString((call("get", "/one", "'same'") + ";" + call("get", "/two", "'same'")).c_str());
    ASSERT_TRUE(framesUntilAnswers(2));
    EXPECT_EQ(answers(), "data|same|1 / data|same|2");
}

// The instance outlives the script engine: an answer after a reset reaches the new global's function.
TEST_F(HttpScriptTest, AnswerAfterResetReachesTheNewGlobal) {
    server->stall("/slow");
    evalToString(call("get", "/slow", "'t'").c_str());
    ASSERT_TRUE(server->waitForRequests(1));
    testCore()->reset();
    ASSERT_NE(evalToString(kCallbacks), "<failed>");
    server->release();
    ASSERT_TRUE(framesUntilAnswers(1));
    EXPECT_EQ(answers(), "data|t|");
}

TEST_F(HttpScriptTest, RejectedCallsSendNothing) {
    const struct {
        const char* call;
        const char* result;
        int errorPaths;  // the converter's own and the native's
    } cases[] = {
        {"http.get('http://127.0.0.1:1/')", "threw:Invalid number of arguments", 1},
        {"http.get('http://127.0.0.1:1/', 't', 'x')", "threw:Invalid number of arguments", 1},
        {"http.post('http://127.0.0.1:1/', 't')", "threw:Invalid number of arguments", 1},
        {"http.uploadCode()", "threw:Invalid number of arguments", 1},
        {"http.get('u', {toString() { throw new Error('no text'); }})", "threw:no text", 2},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(c.call), c.result);
        EXPECT_EQ(errorLineCount(testing::internal::GetCapturedStdout()), c.errorPaths) << c.call;
    }
    EXPECT_EQ(evalToString("Object.keys(http).map(n => n + http[n].length).join()"),
              "get2,post3,uploadCode1");
}

TEST_F(HttpScriptTest, UploadIsSignedOverTheBase64LengthAndPostsTheText) {
    server->answer("/qx/patch.php", 200, "");
    server->answer("/after", 200, "");
    ServerHosts::setCodeUploadHost("127.0.0.1:" + std::to_string(server->port()));
    // Each signature is the md5 of the text in its comment (the Base64 length and the salt), taken apart
    // from the code under test.
    const struct {
        const char* code;
        size_t base64Length;
        const char* signature;
    } cases[] = {
        {"x", 28, "70c8b9c20204cba36c2cac22aef02480"},  // "28-kaWu7rTnPsy"
        {"y", 28, "70c8b9c20204cba36c2cac22aef02480"},
        {"\\u00e9t\\u00e9\\0cut", 36, "804888b5f9e9ac7f5910c9cedcd9a5ef"},  // "36-kaWu7rTnPsy"
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const char* code = c.code;
        SCOPED_TRACE(code);
        const size_t before = server->requests().size();
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(std::string("http.uploadCode('") + code + "')"), "ok:undefined");
        if (!*code) {
            // Nothing that the compression did not produce is sent: nothing at all.
            for (int i = 0; i < 20; ++i) {
                frame();
            }
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(server->requests().size(), before);
            continue;
        }
        // Transfers run in sending order: once a later request is answered, the upload's log is written.
        evalToString("answers = []");
        evalToString(call("get", "/after", "'after'").c_str());
        ASSERT_TRUE(framesUntilAnswers(1));
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string body = server->requestBody(before);
        ASSERT_EQ(body.substr(0, 2), "d=");
        const std::string text = body.substr(2);
        EXPECT_EQ(inflateBase64(text), code[0] == '\\' ? "\xC3\xA9t\xC3\xA9" : code);
        ASSERT_EQ(text.size(), c.base64Length);
        const std::string signature = c.signature;
        EXPECT_EQ(server->requests()[before], "POST /qx/patch.php?c=" + signature);
        const std::string rule(50, '=');
        EXPECT_NE(output.find(rule + "\nPost data Len: " + std::to_string(text.size()) +
                              "\nURL: " + server->url("/qx/patch.php?c=" + signature) + "\n" + rule + "\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("Cocos2d: uploadCode completed\nCocos2d: response code: 200\n"),
                  std::string::npos)
            << output;
    }
    ServerHosts::setCodeUploadHost("");
}
