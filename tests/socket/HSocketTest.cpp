#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "SocketTestSupport.h"
#include "ZScriptBridge.h"

namespace {

typedef std::vector<std::string> Texts;

const std::string kOnConnected = "SocketHelper.onConnected();";
const std::string kOnError = "SocketHelper.onError();";
const std::string kOnClose = "SocketHelper.onClose();";
const std::string kRecieveData = "SocketHelper.recieveData();";

// The service's script texts are captured per poll through the script bridge.
class HSocketTest : public SocketFixture {
protected:
    void SetUp() override {
        SocketFixture::SetUp();
        descriptorsBefore = openDescriptorCount();
        ZScriptBridge::setEvaluator([this](const char* text) {
            polls.back().push_back(text);
            if (onText) {
                onText(text);
            }
        });
    }

    void TearDown() override {
        SocketFixture::TearDown();
        ZScriptBridge::setEvaluator(nullptr);
        // Every connection's threads are done, so none of its descriptors may be left open.
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    }

    // One frame; the texts its poll evaluated.
    Texts poll() {
        polls.emplace_back();
        frame();
        return polls.back();
    }

    // Frames until a poll evaluates `text`: that poll's texts, or nothing after 20 seconds.
    Texts pollUntil(const std::string& text) {
        Texts texts;
        const bool seen = waitUntil([&] {
            texts = poll();
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
        return seen ? texts : Texts();
    }

    bool everEvaluated(const std::string& text) const {
        for (const Texts& texts : polls) {
            if (std::find(texts.begin(), texts.end(), text) != texts.end()) {
                return true;
            }
        }
        return false;
    }

    void send(const std::string& text) {
        socket->sendPacketAsync(reinterpret_cast<const unsigned char*>(text.c_str()),
                                static_cast<int>(text.size()));
    }

    // Connects to the server. Once the server has the text queued after connect, the connected event
    // waits and the receive thread runs; the first poll handles the event.
    void open(LoopbackServer& server, const char* host = "127.0.0.1") {
        socket->connect(host, server.port());
        send("hello");
        ASSERT_TRUE(server.accept());
        std::string text;
        ASSERT_TRUE(server.readFrame(&text));
        ASSERT_EQ(text, "hello");
        ASSERT_EQ(poll(), Texts{kOnConnected});
    }

    int descriptorsBefore = 0;
    std::vector<Texts> polls{1};
    std::function<void(const std::string&)> onText;
};

class HSocketSlowTest : public HSocketTest {};

}  // namespace

TEST_F(HSocketTest, ConnectedOnTheFirstPollAfterTheConnectionWhileTheFlagLags) {
    LoopbackServer server;
    socket->connect("127.0.0.1", server.port());
    EXPECT_FALSE(socket->connected());
    send("hello");
    ASSERT_TRUE(server.accept());
    std::string text;
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_FALSE(socket->connected());  // the event waits for the poll

    bool connectedInCallback = false;
    onText = [&](const std::string&) { connectedInCallback = socket->connected(); };
    EXPECT_EQ(poll(), Texts{kOnConnected});
    EXPECT_TRUE(connectedInCallback);
    EXPECT_TRUE(socket->connected());
    EXPECT_EQ(poll(), Texts{});
    onText = nullptr;
    endConnection();
}

TEST_F(HSocketTest, FailedAttemptsGiveErrorAndNeverConnected) {
    const struct {
        const char* name;
        const char* host;
        unsigned short port;
    } cases[] = {
        {"unresolvable name", "no-such-host..invalid", 80},
        // Refused only after the wait has begun: the socket turns writable with a pending error.
        {"refused port", "127.0.0.1", closedPort()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        socket->connect(c.host, c.port);
        EXPECT_EQ(pollUntil(kOnError), Texts{kOnError});
        ASSERT_TRUE(waitForSocketThreads(0));
        EXPECT_EQ(poll(), Texts{});
        EXPECT_FALSE(socket->connected());
        EXPECT_FALSE(everEvaluated(kOnConnected));
        EXPECT_FALSE(everEvaluated(kOnClose));
    }
}

TEST_F(HSocketSlowTest, NeverAcceptingServerGivesErrorWhenTheWaitEnds) {
    LoopbackServer server(0);
    server.fillBacklog();
    socket->connect("127.0.0.1", server.port());
    EXPECT_EQ(poll(), Texts{});
    EXPECT_TRUE(waitForSocketThreads(1));  // the send thread waits for the connection
    EXPECT_EQ(pollUntil(kOnError), Texts{kOnError});
    EXPECT_FALSE(everEvaluated(kOnConnected));
    EXPECT_FALSE(socket->connected());
}

TEST_F(HSocketTest, TwoEventsOfOneFrameAreHandledOnTwoPolls) {
    LoopbackServer server;
    socket->connect("127.0.0.1", server.port());
    send("hello");
    ASSERT_TRUE(server.accept());
    std::string text;
    ASSERT_TRUE(server.readFrame(&text));
    server.write(lengthHeader(4));
    ASSERT_TRUE(waitForSocketThreads(1));  // the receive thread has posted its closed event and ended

    EXPECT_EQ(poll(), Texts{kOnConnected});
    EXPECT_EQ(poll(), Texts{kOnClose});
    EXPECT_EQ(poll(), Texts{});
    EXPECT_FALSE(socket->connected());
}

TEST_F(HSocketTest, ABurstIsAnnouncedOncePerPollAndDrainedInOrder) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    std::string burst;
    for (int i = 0; i < 10; ++i) {
        burst += frameOf(gzipMember("text " + std::to_string(i)));
    }
    // A refused frame after the burst ends the receive thread once everything before it is queued.
    server.write(burst + lengthHeader(102401));
    ASSERT_TRUE(waitForSocketThreads(1));

    EXPECT_EQ(poll(), (Texts{kOnError, kRecieveData}));
    EXPECT_EQ(poll(), Texts{kRecieveData});
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(socket->recievePacketAsync(), "text " + std::to_string(i));
    }
    EXPECT_EQ(socket->recievePacketAsync(), "");
    EXPECT_EQ(poll(), Texts{});
}

TEST_F(HSocketTest, FramesTheReceiverTakesOrRefuses) {
    const std::string big = noise(60000);
    const std::string almost = std::string(2999, 'z');
    const std::string member = gzipMember("whole");
    const struct {
        const char* name;
        std::string bytes;
        std::string event;  // empty: the text is received
        std::string text;
    } cases[] = {
        {"length 0 is skipped", lengthHeader(0) + frameOf(gzipMember("after")), "", "after"},
        {"length 1 closes", lengthHeader(1), kOnClose, ""},
        {"length 2 closes", lengthHeader(2), kOnClose, ""},
        {"length 3 closes", lengthHeader(3), kOnClose, ""},
        {"length 4 closes", lengthHeader(4), kOnClose, ""},
        {"length 102400 is read", frameOf(gzipMember(big, 102400 - 4)), "", big},
        {"length 102401 is refused", lengthHeader(102401), kOnError, ""},
        {"length 2^32-1 is refused", lengthHeader(0xFFFFFFFF), kOnError, ""},
        {"100 bytes inflating to 2999", frameOf(gzipMember(almost, 100)), "", almost},
        {"100 bytes inflating to 3000", frameOf(gzipMember(almost + "z", 100)), kOnError, ""},
        {"not gzip", frameOf("plain text, not a member"), kOnError, ""},
        {"bytes after the member", frameOf(member + "tail"), kOnError, ""},
        {"a member cut short", frameOf(member.substr(0, member.size() - 6)), kOnError, ""},
        {"a member without its trailer", frameOf(member.substr(0, member.size() - 8)), kOnError, ""},
        {"a member without its length", frameOf(member.substr(0, member.size() - 4)), kOnError, ""},
        // Inflates to nothing, and its last four bytes read as the length 0 of an empty text.
        {"a member cut in its header", frameOf(member.substr(0, 6) + std::string(4, '\0')), kOnError, ""},
        {"the member of an empty text", frameOf(gzipMember("")), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ASSERT_NO_FATAL_FAILURE(open(server));
        server.write(c.bytes);
        if (c.event.empty()) {
            EXPECT_EQ(pollUntil(kRecieveData), Texts{kRecieveData});
            EXPECT_EQ(socket->recievePacketAsync(), c.text);
            EXPECT_EQ(socketThreadCount(), 2);
        } else {
            EXPECT_EQ(pollUntil(c.event), Texts{c.event});
        }
        EXPECT_EQ(poll(), Texts{});  // a closed connection also stops the poll
        EXPECT_EQ(socket->connected(), c.event.empty());
        endConnection();
    }
}

TEST_F(HSocketTest, TextsEndAtTheirFirstNulWhenSentAndKeepItWhenReceived) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    send(std::string("ab\0cd", 5));
    send("");  // an empty text is dropped
    send("next");
    std::string text;
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_EQ(text, "ab");
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_EQ(text, "next");

    server.writeFrame(std::string("ab\0cd", 5));
    EXPECT_EQ(pollUntil(kRecieveData), Texts{kRecieveData});
    EXPECT_EQ(socket->recievePacketAsync(), std::string("ab\0cd", 5));
}

TEST_F(HSocketTest, TextsQueuedBeforeTheConnectionAreSentAfterItInOrder) {
    LoopbackServer server;
    send("before connect");  // discarded by connect
    socket->connect("127.0.0.1", server.port());
    send("one");
    send("two");
    ASSERT_TRUE(server.accept());
    std::string text;
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_EQ(text, "one");
    ASSERT_TRUE(server.readFrame(&text));
    EXPECT_EQ(text, "two");
    EXPECT_EQ(poll(), Texts{kOnConnected});
}

TEST_F(HSocketTest, DisconnectSilencesTheConnectionButKeepsReceivedTexts) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    server.writeFrame("kept");
    EXPECT_EQ(pollUntil(kRecieveData), Texts{kRecieveData});

    socket->disconnect();
    EXPECT_FALSE(socket->connected());
    EXPECT_TRUE(server.peerEnded());
    ASSERT_TRUE(waitForSocketThreads(0));  // the receive thread's closed event is queued
    EXPECT_EQ(poll(), Texts{});
    EXPECT_EQ(socket->recievePacketAsync(), "kept");
}

TEST_F(HSocketTest, DisconnectFromACallbackStillAnnouncesWaitingTextsInThatPoll) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    server.write(frameOf(gzipMember("waiting")) + lengthHeader(102401));
    ASSERT_TRUE(waitForSocketThreads(1));

    onText = [&](const std::string& text) {
        if (text == kOnError) {
            socket->disconnect();
        }
    };
    EXPECT_EQ(poll(), (Texts{kOnError, kRecieveData}));
    EXPECT_EQ(poll(), Texts{});
    EXPECT_EQ(socket->recievePacketAsync(), "waiting");
}

TEST_F(HSocketTest, PeerCloseIsFollowedByTheAnnouncementInTheSamePoll) {
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    server.writeFrame("last");
    server.closePeer();
    ASSERT_TRUE(waitForSocketThreads(1));

    EXPECT_EQ(poll(), (Texts{kOnClose, kRecieveData}));
    EXPECT_FALSE(socket->connected());
    EXPECT_EQ(poll(), Texts{});
    EXPECT_TRUE(waitForSocketThreads(0));  // the poll stopped the send thread
    EXPECT_EQ(socket->recievePacketAsync(), "last");
}

TEST_F(HSocketTest, ReconnectingKeepsTheOldConnectionAwayFromTheNewOne) {
    const struct {
        const char* name;
        std::string after;     // what the old server sends after a waiting text
        std::string callback;  // the text whose callback reconnects; empty: the test reconnects itself
        bool disconnectFirst;
    } cases[] = {
        {"disconnect and connect in one frame", "", "", true},
        {"connect while connected", "", "", false},
        {"connect from onClose", lengthHeader(4), kOnClose, false},
        {"connect from onError", lengthHeader(102401), kOnError, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer before;
        LoopbackServer after;
        ASSERT_NO_FATAL_FAILURE(open(before));
        before.write(frameOf(gzipMember("stale")) + c.after);
        if (c.callback.empty()) {
            EXPECT_EQ(pollUntil(kRecieveData), Texts{kRecieveData});
            if (c.disconnectFirst) {
                socket->disconnect();
            }
            socket->connect("127.0.0.1", after.port());
        } else {
            ASSERT_TRUE(waitForSocketThreads(1));
            onText = [&](const std::string& text) {
                if (text == c.callback) {
                    socket->connect("127.0.0.1", after.port());
                }
            };
            // The new connection has nothing waiting, so nothing is announced.
            EXPECT_EQ(poll(), Texts{c.callback});
            onText = nullptr;
        }
        send("fresh");
        ASSERT_TRUE(after.accept());
        std::string text;
        ASSERT_TRUE(after.readFrame(&text));
        EXPECT_EQ(text, "fresh");
        EXPECT_TRUE(before.peerEnded());
        // Only the new connection's threads are left: the old ones have posted all they ever will.
        ASSERT_TRUE(waitForSocketThreads(2));

        EXPECT_EQ(poll(), Texts{kOnConnected});
        EXPECT_EQ(poll(), Texts{});
        EXPECT_TRUE(socket->connected());
        EXPECT_EQ(socket->recievePacketAsync(), "");
        after.writeFrame("new");
        EXPECT_EQ(pollUntil(kRecieveData), Texts{kRecieveData});
        EXPECT_EQ(socket->recievePacketAsync(), "new");
        endConnection();
    }
}

namespace {
std::atomic<int> gBrokenPipes{0};
}  // namespace

TEST_F(HSocketTest, WritingToAResetConnectionFailsWithoutASignal) {
    struct sigaction counting = {};
    counting.sa_handler = [](int) { ++gBrokenPipes; };
    struct sigaction previous = {};
    sigaction(SIGPIPE, &counting, &previous);

    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(open(server));
    server.resetPeer();
    ASSERT_TRUE(waitForSocketThreads(1));  // the receive thread has seen the reset
    for (int i = 0; i < 3; ++i) {
        send("into the void");
    }
    // Nothing shows when the send thread has given up on them; give it a moment to try.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(gBrokenPipes.load(), 0);
    EXPECT_EQ(poll(), Texts{kOnClose});

    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(HSocketTest, APeerThatStopsReadingNeverHoldsTheMainThread) {
    // Its frame is far larger than the loopback buffers hold, so it stays in progress while nobody reads.
    static const std::string big = noise(8 << 20);
    const struct {
        const char* name;
        std::function<void(LoopbackServer&)> end;
        bool peerReads;  // at once after the end; otherwise only once the send thread has ended
    } cases[] = {
        {"disconnect, the peer reads", [this](LoopbackServer&) { socket->disconnect(); }, true},
        {"disconnect, the peer never reads", [this](LoopbackServer&) { socket->disconnect(); }, false},
        {"connect elsewhere, the peer never reads",
         [this](LoopbackServer&) { socket->connect("127.0.0.1", closedPort()); }, false},
        {"the peer's closing frame, the peer reads",
         [this](LoopbackServer& server) {
             server.write(lengthHeader(4));
             EXPECT_EQ(pollUntil(kOnClose), Texts{kOnClose});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ASSERT_NO_FATAL_FAILURE(open(server));
        send(big);
        ASSERT_TRUE(waitUntil([&] { return server.unread() > 0; }));  // the frame has begun

        // A hung call is let go by resetting the peer, which fails the write it waits for.
        const auto release = [&] { server.resetPeer(); };
        EXPECT_TRUE(returnsPromptly([&] { send("queued behind it"); }, release));
        EXPECT_TRUE(returnsPromptly([&] { c.end(server); }, release));

        std::string text;
        if (c.peerReads) {
            // Within the grace the frame in progress is finished; the text queued behind it is not written.
            ASSERT_TRUE(server.readFrame(&text));
            EXPECT_TRUE(text == big);
            EXPECT_TRUE(server.peerEnded());
            EXPECT_TRUE(waitForSocketThreads(0));
        } else {
            // Past the grace the send thread gives the frame up and ends the stream.
            EXPECT_TRUE(waitForSocketThreads(0));
            EXPECT_FALSE(server.readFrame(&text));
            EXPECT_TRUE(server.peerEnded());
        }
        endConnection();
    }
}
