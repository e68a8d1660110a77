// The game-server connection on loopback, for 1 KB messages:
// - round trip through the script object: socket.send, the server echoes the frame, the script's
//   recieveData takes it with socket.recieve; frames run back to back (`frames` per round trip) or paced
//   at 60 per second as in the game;
// - one-way throughput of texts queued with HSocket::sendPacketAsync, read and inflated by the server;
// beside a plain blocking TCP client sending the same bytes uncompressed in the same framing (echo and
// one-way) and the floor of the one-way road: zlib compressing and inflating the same texts in one loop.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>
#include <js/PropertyAndElement.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "HSocket.h"
#include "ScriptingCore.h"
#include "platform/CCEGLView.h"
#include "script/ScriptApi.h"

namespace {

constexpr size_t kTextSize = 1024;

// A JSON-like game message, as compressible as the real ones.
const std::string& message() {
    static const std::string text = [] {
        static const char* const kWords[] = {
            "{\"seat\":", "\"card\":", "\"score\":", "\"bid\":", "\"trump\":", "\"hand\":[", "],",
            "},",         "true,",     "42,",        "7,",       "\"spades\"", "\"hearts\"", "null,"};
        std::mt19937 random(99);
        std::string built;
        while (built.size() < kTextSize) {
            built += kWords[random() % (sizeof kWords / sizeof *kWords)];
        }
        built.resize(kTextSize);
        return built;
    }();
    return text;
}

bool readExactly(int descriptor, void* data, size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(descriptor, at, size, 0);
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void writeExactly(int descriptor, const void* data, size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = send(descriptor, at, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        at += sent;
        size -= static_cast<size_t>(sent);
    }
}

// One gzip member of the text, as the game-server frame carries it.
void gzip(const std::string& text, std::vector<unsigned char>* member) {
    z_stream stream = {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    member->resize(deflateBound(&stream, text.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = member->data();
    stream.avail_out = static_cast<uInt>(member->size());
    deflate(&stream, Z_FINISH);
    member->resize(stream.total_out);
    deflateEnd(&stream);
}

// The text of one gzip member into `text`, which is as large as the text is expected to be. False when
// the member gives anything else.
bool gunzip(const unsigned char* member, size_t size, std::string* text) {
    z_stream stream = {};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(member);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(&(*text)[0]);
    stream.avail_out = static_cast<uInt>(text->size());
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return whole;
}

// A game server on 127.0.0.1 with one connection at a time, on a thread of its own: it echoes every frame
// back, only counts them, or inflates and checks them before it counts them.
class FrameServer {
public:
    enum Mode { kEcho, kCount, kInflate };

    explicit FrameServer(Mode mode) : m_mode(mode) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(m_listener, 4) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            std::abort();
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FrameServer() {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }

    unsigned short port() const { return m_port; }
    long frames() const { return m_frames.load(); }
    bool wrongText() const { return m_wrongText.load(); }

private:
    void serve() {
        for (;;) {
            const int peer = accept(m_listener, nullptr, nullptr);
            if (peer < 0) {
                return;
            }
            std::vector<unsigned char> frame;
            std::string text(message().size(), '\0');
            uint32_t header;
            while (readExactly(peer, &header, sizeof header)) {
                frame.resize(ntohl(header));
                std::memcpy(frame.data(), &header, sizeof header);
                if (!readExactly(peer, frame.data() + sizeof header, frame.size() - sizeof header)) {
                    break;
                }
                if (m_mode == kEcho) {
                    writeExactly(peer, frame.data(), frame.size());
                } else if (m_mode == kInflate &&
                           (!gunzip(frame.data() + sizeof header, frame.size() - sizeof header, &text) ||
                            text != message())) {
                    m_wrongText = true;
                }
                ++m_frames;
            }
            close(peer);
        }
    }

    Mode m_mode;
    std::atomic<bool> m_wrongText{false};
    int m_listener;
    unsigned short m_port;
    std::atomic<long> m_frames{0};
    std::thread m_thread;
};

cocos2d::CCDirector* director() {
    static cocos2d::CCDirector* instance = [] {
        cocos2d::CCDirector* d = cocos2d::CCDirector::sharedDirector();
        d->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        d->startAnimation();
        return d;
    }();
    return instance;
}

// The script core with the socket object and a SocketHelper that counts the texts it takes.
ScriptingCore* core() {
    static ScriptingCore* instance = [] {
        ScriptingCore* c = ScriptingCore::getInstance();
        c->addRegisterCallback(jsb_register_socket);
        c->start();
        c->evalString(
            "var received = 0, connected = false, text = '';"
            "var SocketHelper = {"
            "  onConnected: function () { connected = true; },"
            "  onError: function () {}, onClose: function () {},"
            "  recieveData: function () {"
            "    for (var t = socket.recieve(); t !== ''; t = socket.recieve()) { text = t; received++; }"
            "  }"
            "};");
        return c;
    }();
    return instance;
}

int scriptInt(const char* expression) {
    JS::RootedValue value(core()->getGlobalContext());
    core()->evalString(expression, value.address());
    return value.toInt32();
}

// Connects the script side to the server and runs frames until it has heard of it.
void scriptConnect(const FrameServer& server) {
    core()->evalString("connected = false;");
    core()->evalString(("socket.connect('127.0.0.1', " + std::to_string(server.port()) + ");").c_str());
    while (!scriptInt("connected ? 1 : 0")) {
        director()->mainLoop();
    }
}

void setScriptMessage() {
    JSContext* cx = core()->getGlobalContext();
    JS::RootedValue value(cx, JS::StringValue(JS_NewStringCopyZ(cx, message().c_str())));
    JS::RootedObject global(cx, core()->getGlobalObject());
    JS_SetProperty(cx, global, "message", value);
}

void BM_HSocketRoundTrip(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    const auto frameInterval = std::chrono::microseconds(16667);
    FrameServer server(FrameServer::kEcho);
    scriptConnect(server);
    setScriptMessage();
    long frames = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int before = scriptInt("received");
        core()->evalString("socket.send(message, 0);");
        do {
            if (paced) {
                nextFrame += frameInterval;
                std::this_thread::sleep_until(nextFrame);
            }
            director()->mainLoop();
            ++frames;
        } while (scriptInt("received") == before);
    }
    if (scriptInt("text.length") != static_cast<int>(kTextSize)) {
        state.SkipWithError("the echoed text differs");
    }
    core()->evalString("socket.disconnect();");
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HSocketRoundTrip)->Arg(0)->ArgName("paced")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HSocketRoundTrip)->Arg(1)->ArgName("paced")->Unit(benchmark::kMicrosecond)->Iterations(120);

// Per iteration a batch of texts is queued, and the time runs until the server has read them all.
constexpr int kBatch = 256;

void BM_HSocketOneWay(benchmark::State& state) {
    FrameServer server(FrameServer::kInflate);
    scriptConnect(server);
    HSocket* socket = HSocket::getInstance();
    const auto* text = reinterpret_cast<const unsigned char*>(message().c_str());
    long expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            socket->sendPacketAsync(text, static_cast<int>(kTextSize));
        }
        expected += kBatch;
        while (server.frames() < expected) {
            std::this_thread::yield();
        }
    }
    socket->disconnect();
    if (server.wrongText()) {
        state.SkipWithError("the server received another text");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HSocketOneWay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bytes, uncompressed, in the same framing, from a plain blocking client.
int plainClient(const FrameServer& server) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::abort();
    }
    return descriptor;
}

std::string plainFrame() {
    const uint32_t header = htonl(static_cast<uint32_t>(kTextSize + 4));
    return std::string(reinterpret_cast<const char*>(&header), 4) + message();
}

void BM_PlainTcpEcho(benchmark::State& state) {
    FrameServer server(FrameServer::kEcho);
    const int descriptor = plainClient(server);
    const std::string frame = plainFrame();
    std::string answer(frame.size(), '\0');
    for (auto _ : state) {
        writeExactly(descriptor, frame.data(), frame.size());
        if (!readExactly(descriptor, &answer[0], answer.size())) {
            state.SkipWithError("no echo");
        }
    }
    close(descriptor);
}
BENCHMARK(BM_PlainTcpEcho)->Unit(benchmark::kMicrosecond);

void BM_PlainTcpOneWay(benchmark::State& state) {
    FrameServer server(FrameServer::kCount);
    const int descriptor = plainClient(server);
    const std::string frame = plainFrame();
    long expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            writeExactly(descriptor, frame.data(), frame.size());
        }
        expected += kBatch;
        while (server.frames() < expected) {
            std::this_thread::yield();
        }
    }
    close(descriptor);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainTcpOneWay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What one-way sending cannot do without: each text of a batch compressed and inflated again.
void BM_ZlibGzipAndInflate(benchmark::State& state) {
    std::vector<unsigned char> member;
    std::string text(message().size(), '\0');
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            gzip(message(), &member);
            if (!gunzip(member.data(), member.size(), &text)) {
                state.SkipWithError("inflate failed");
            }
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ZlibGzipAndInflate)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
