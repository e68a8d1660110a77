#include <gtest/gtest.h>

#include <string>

#include "LoopbackServer.h"
#include "ScriptTestSupport.h"
#include "SocketTestSupport.h"
#include "script/ScriptApi.h"

namespace {

// The game script's side: every callback is logged, and recieveData drains the queue as the game does.
const char kSocketHelper[] =
    "var SocketHelper = {"
    "  log: [],"
    "  onConnected: function () { this.log.push('connected:' + socket.connected()); },"
    "  onError: function () { this.log.push('error'); },"
    "  onClose: function () { this.log.push('close'); },"
    "  recieveData: function () {"
    "    for (var text = socket.recieve(); text !== ''; text = socket.recieve()) {"
    "      this.log.push('data:' + text);"
    "    }"
    "  }"
    "};";

class SocketScriptTest : public SocketFixture {
protected:
    void SetUp() override {
        SocketFixture::SetUp();
        useCallback(jsb_register_socket);
        testCore()->reset();
        ASSERT_NE(evalToString(kSocketHelper), "<failed>");
    }

    std::string log() { return evalToString("SocketHelper.log.join('|')"); }

    // Frames until the script's log holds exactly `expected`; the log as it then is.
    std::string framesUntilLog(const std::string& expected) {
        waitUntil([&] {
            frame();
            return log() == expected;
        });
        return log();
    }

    // Connects through the script object and takes the connection on the server.
    void open(LoopbackServer& server) {
        ASSERT_EQ(outcome("socket.connect('127.0.0.1', " + std::to_string(server.port()) + ")"), "ok:0");
        ASSERT_TRUE(server.accept());
        ASSERT_EQ(framesUntilLog("connected:1"), "connected:1");
    }
};

}  // namespace

TEST_F(SocketScriptTest, FunctionsAreReadOnlyAndPermanentWithTheirLengths) {
    EXPECT_EQ(evalToString("Object.keys(socket).join()"), "connect,disconnect,connected,send,recieve");
    EXPECT_EQ(evalToString("Object.keys(socket).map(function (name) {"
                           "  var d = Object.getOwnPropertyDescriptor(socket, name);"
                           "  return d.value.length + (d.writable ? 'w' : '') + (d.configurable ? 'c' : '');"
                           "}).join()"),
              "2,0,0,2,0");
}

// A rejected call reaches no HSocket operation: connect and disconnect would drop the connected flag, and
// send would queue a text that the server reads before the next one.
TEST_F(SocketScriptTest, RejectedCallsLeaveTheConnectionAlone) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    const struct {
        const char* call;
        const char* result;
        int errorPaths;  // the converter's own and the native's
    } cases[] = {
        {"socket.connect('127.0.0.1')", "threw:Invalid number of arguments", 1},
        {"socket.connect()", "threw:Invalid number of arguments", 1},
        {"socket.connect('127.0.0.1', 80, 1)", "threw:Invalid number of arguments", 1},
        {"socket.disconnect(1)", "threw:Invalid number of arguments", 1},
        {"socket.connected(1)", "threw:Invalid number of arguments", 1},
        {"socket.send('text')", "threw:Invalid number of arguments", 1},
        {"socket.send('text', 0, 1)", "threw:Invalid number of arguments", 1},
        {"socket.recieve(1)", "threw:Invalid number of arguments", 1},
        {"socket.connect('127.0.0.1', NaN)", "threw:Error processing arguments", 2},
        {"socket.send('text', 'not a number')", "threw:Error processing arguments", 2},
        // The first argument fails, yet the second is still converted; the script sees the first failure.
        {"(function () { var seen = false;"
         "  try { socket.connect({ toString: function () { throw new Error('host'); } },"
         "                       { valueOf: function () { seen = true; return 80; } }); }"
         "  catch (e) { return e.message + ':' + seen; } })()",
         "ok:host:true", 2},
        {"(function () { var seen = false;"
         "  try { socket.send({ toString: function () { throw new Error('text'); } },"
         "                    { valueOf: function () { seen = true; return 1; } }); }"
         "  catch (e) { return e.message + ':' + seen; } })()",
         "ok:text:true", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(c.call), c.result);
        EXPECT_EQ(errorLineCount(testing::internal::GetCapturedStdout()), c.errorPaths);
        EXPECT_EQ(outcome("socket.connected()"), "ok:1");
    }
    EXPECT_EQ(outcome("socket.send('after', 0)"), "ok:0");
    std::string text;
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_EQ(text, "after");
}

TEST_F(SocketScriptTest, PortWrapsToItsLow16BitsAndResultsAreNumbers) {
    LoopbackServer server;
    EXPECT_EQ(outcome("socket.connect('127.0.0.1', " + std::to_string(server.port() + 65536) + ")"), "ok:0");
    EXPECT_EQ(outcome("typeof socket.connected() + socket.connected()"), "ok:number0");
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(framesUntilLog("connected:1"), "connected:1");
    EXPECT_EQ(outcome("socket.connected()"), "ok:1");
    EXPECT_EQ(outcome("socket.disconnect()"), "ok:1");
    EXPECT_EQ(outcome("socket.connected()"), "ok:0");
    EXPECT_EQ(outcome("socket.disconnect()"), "ok:1");
}

TEST_F(SocketScriptTest, TextsTravelAsUtf8AndStopAtNul) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    const std::string text = u8"h\u00e9llo \u2713 \U0001F600";

    // The length argument is ignored: the whole text goes. (Script source is read one character per byte,
    // hence the escapes.)
    EXPECT_EQ(outcome("socket.send('h\\u00e9llo \\u2713 \\ud83d\\ude00', 0)"), "ok:0");
    EXPECT_EQ(outcome("socket.send('ab\\u0000cd', 5)"), "ok:0");
    std::string received;
    ASSERT_TRUE(server.readFrame(&received));
    EXPECT_EQ(received, text);
    ASSERT_TRUE(server.readFrame(&received));
    EXPECT_EQ(received, "ab");

    server.writeFrame(text);
    server.writeFrame(std::string("ab\0cd", 5));
    EXPECT_EQ(framesUntilLog("connected:1|data:" + text + "|data:ab"),
              "connected:1|data:" + text + "|data:ab");
    EXPECT_EQ(outcome("socket.recieve()"), "ok:");
}

// The connection is native state: a reload of the scripts leaves it open, and the new scripts use it.
TEST_F(SocketScriptTest, TheConnectionSurvivesAReload) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    testCore()->reload();
    frame();
    ASSERT_EQ(evalToString(kSocketHelper), "undefined");
    EXPECT_EQ(outcome("socket.connected()"), "ok:1");
    EXPECT_EQ(outcome("socket.send('after', 5)"), "ok:0");
    std::string received;
    ASSERT_TRUE(server.readFrame(&received));
    EXPECT_EQ(received, "after");
    server.writeFrame("back");
    EXPECT_EQ(framesUntilLog("data:back"), "data:back");
}
