#include "HSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "GameFrame.h"
#include "GzipHelper.h"
#include "ZScriptBridge.h"
#include "platform/CCRunLoop.h"

namespace {

const char* const kOnConnected = "SocketHelper.onConnected();";
const char* const kOnError = "SocketHelper.onError();";
const char* const kOnClose = "SocketHelper.onClose();";
const char* const kRecieveData = "SocketHelper.recieveData();";

constexpr uint32_t kHeaderLength = 4;
constexpr std::chrono::seconds kConnectTimeout(10);
// How long the send thread waits for room in one go before it looks at the stop flag again.
constexpr std::chrono::milliseconds kWriteWait(50);
// How long a frame in progress when the connection stops may still take to go out.
constexpr std::chrono::seconds kStopGrace(3);

int waitMilliseconds(std::chrono::steady_clock::duration wait) {
    return static_cast<int>(
        std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count(), 0));
}

// False when the peer ended the stream or a read failed.
bool readAll(int descriptor, unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t got = recv(descriptor, data, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

// What one connection shares between the main thread and its two threads. The threads hold references
// of their own, so a connection outlives the main thread's interest in it until both have ended.
struct HSocket::Connection {
    // Set before the send thread starts.
    std::string host;
    unsigned short port = 0;

    // Made by the send thread before it starts the receive thread; -1 until then.
    int descriptor = -1;
    // Threads that may still use the descriptor; the last one to end closes it.
    std::atomic<int> descriptorUsers{0};

    std::mutex sendMutex;  // guards sendQueue and stopped
    std::condition_variable sendCondition;
    std::deque<std::string> sendQueue;
    bool stopped = false;

    std::mutex receiveMutex;  // guards receiveQueue
    std::deque<std::string> receiveQueue;

    std::mutex eventMutex;  // guards events
    std::deque<std::unique_ptr<Message>> events;

    static std::shared_ptr<Connection> adopt(void* argument) {
        std::unique_ptr<std::shared_ptr<Connection>> owned(
            static_cast<std::shared_ptr<Connection>*>(argument));
        return *owned;
    }

    // Main thread.

    void stop() {
        std::lock_guard<std::mutex> lock(sendMutex);
        stopped = true;
        sendCondition.notify_all();
    }

    void queueText(std::string text) {
        std::lock_guard<std::mutex> lock(sendMutex);
        sendQueue.push_back(std::move(text));
        sendCondition.notify_all();
    }

    std::string takeText() {
        std::lock_guard<std::mutex> lock(receiveMutex);
        if (receiveQueue.empty()) {
            return std::string();
        }
        std::string text = std::move(receiveQueue.front());
        receiveQueue.pop_front();
        return text;
    }

    bool hasText() {
        std::lock_guard<std::mutex> lock(receiveMutex);
        return !receiveQueue.empty();
    }

    std::unique_ptr<Message> takeEvent() {
        std::lock_guard<std::mutex> lock(eventMutex);
        if (events.empty()) {
            return nullptr;
        }
        std::unique_ptr<Message> event = std::move(events.front());
        events.pop_front();
        return event;
    }

    // Any thread.

    void sendMessageToUIThread(int kind) {
        std::unique_ptr<Message> message(new Message{kind});
        std::lock_guard<std::mutex> lock(eventMutex);
        events.push_back(std::move(message));
    }

    // Worker threads.

    void shutdownDescriptor() {
        if (descriptor >= 0) {
            shutdown(descriptor, SHUT_RDWR);
        }
    }

    void releaseDescriptor() {
        if (descriptorUsers.fetch_sub(1, std::memory_order_acq_rel) == 1 && descriptor >= 0) {
            close(descriptor);
        }
    }

    // Send thread: resolves the host and connects within the time limit; posts the connected event.
    bool doConnect() {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* answer = nullptr;
        // Unlike gethostbyname, safe while an older connection's send thread resolves too.
        if (getaddrinfo(host.c_str(), nullptr, &hints, &answer) != 0) {
            return false;
        }
        sockaddr_in address = {};
        std::memcpy(&address, answer->ai_addr, std::min<size_t>(sizeof address, answer->ai_addrlen));
        freeaddrinfo(answer);
        address.sin_port = htons(port);

        descriptor = socket(AF_INET, SOCK_STREAM, 0);
        if (descriptor < 0) {
            return false;
        }
        const int flags = fcntl(descriptor, F_GETFL);
        fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
        // An interrupted connect goes on in the background just as one in progress does.
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            ((errno != EINPROGRESS && errno != EINTR) || !awaitConnection())) {
            shutdownDescriptor();
            return false;
        }
        fcntl(descriptor, F_SETFL, flags);
        sendMessageToUIThread(kMessageConnected);
        return true;
    }

    // Send thread: takes the oldest queued text and writes it as one frame. False once the connection is
    // stopped; texts still queued then are not written.
    bool doSendPacketAsync() {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(sendMutex);
            sendCondition.wait(lock, [this] { return stopped || !sendQueue.empty(); });
            if (stopped) {
                lock.unlock();
                shutdownDescriptor();
                return false;
            }
            text = std::move(sendQueue.front());
            sendQueue.pop_front();
        }
        // Without the lock, so that a peer that stops reading never holds up the main thread.
        writeFrame(text);
        return true;
    }

    // Receive thread: queues every text until the stream ends or a frame is refused.
    void doReceiveDataLoop() {
        const FrameSource source = [this](unsigned char* data, size_t size) {
            return readAll(descriptor, data, size);
        };
        for (;;) {
            std::string text;
            switch (readFrame(source, &text)) {
                case FrameRead::Text: {
                    std::lock_guard<std::mutex> lock(receiveMutex);
                    receiveQueue.push_back(std::move(text));
                    break;
                }
                case FrameRead::Closed:
                    sendMessageToUIThread(kMessageClosed);
                    return;
                case FrameRead::Error:
                    sendMessageToUIThread(kMessageError);
                    return;
            }
        }
    }

private:
    bool isStopped() {
        std::lock_guard<std::mutex> lock(sendMutex);
        return stopped;
    }

    // A refused connection makes the socket writable as well; only its pending error tells them apart.
    bool awaitConnection() {
        pollfd entry = {descriptor, POLLOUT, 0};
        const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
        int ready;
        do {
            ready = poll(&entry, 1, waitMilliseconds(deadline - std::chrono::steady_clock::now()));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            return false;
        }
        int error = 0;
        socklen_t size = sizeof error;
        return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }

    // A text that does not compress into a whole member is dropped: the frame carries nothing else.
    void writeFrame(std::string& text) {
        // Room enough that compression never runs out of it.
        const unsigned long capacity = std::max<unsigned long>(3 * text.size(), 128);
        std::vector<unsigned char> frame(kHeaderLength + capacity);
        unsigned long memberLength = capacity;
        if (gzcompress(reinterpret_cast<unsigned char*>(&text[0]), text.size(), frame.data() + kHeaderLength,
                       &memberLength) != 0 ||
            memberLength > UINT32_MAX - kHeaderLength) {
            return;
        }
        const uint32_t length = static_cast<uint32_t>(memberLength + kHeaderLength);
        const uint32_t wire = htonl(length);
        std::memcpy(frame.data(), &wire, kHeaderLength);
        writeAll(frame.data(), length);
    }

    // Waits for room a little at a time so that it sees the stop flag; once the connection is stopped,
    // the frame gets kStopGrace to go out. A failure or the end of the grace abandons the rest of the
    // frame. A peer that has reset the connection gives an error code rather than SIGPIPE.
    void writeAll(const unsigned char* data, size_t size) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point graceEnd = Clock::time_point::max();
        while (size > 0) {
            const ssize_t written = send(descriptor, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) {
                data += written;
                size -= static_cast<size_t>(written);
                continue;
            }
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                return;
            }
            const Clock::time_point now = Clock::now();
            if (graceEnd == Clock::time_point::max() && isStopped()) {
                graceEnd = now + kStopGrace;
            }
            if (now >= graceEnd) {
                return;
            }
            pollfd entry = {descriptor, POLLOUT, 0};
            poll(&entry, 1, waitMilliseconds(std::min<Clock::duration>(kWriteWait, graceEnd - now)));
        }
    }
};

HSocket* HSocket::getInstance() {
    static HSocket* pInstance = new HSocket();
    return pInstance;
}

HSocket::HSocket() {
    init();
}

void HSocket::init() {
    if (m_connection) {
        m_connection->stop();
    }
    m_connection = std::make_shared<Connection>();
}

int HSocket::connect(const char* host, unsigned short port) {
    m_host = host ? host : "";
    m_port = port;
    m_connected = false;
    init();
    m_connection->host = m_host;
    m_connection->port = m_port;
    if (!startThread(sendThreadEntry, m_connection)) {
        m_connection->sendMessageToUIThread(kMessageError);
    }
    cocos2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(HSocket::postData), this, 0, false);
    return 0;
}

void HSocket::disconnect() {
    m_connection->stop();
    m_connected = false;
    cocos2d::CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        schedule_selector(HSocket::postData), this);
}

bool HSocket::connected() {
    return m_connected;
}

int HSocket::sendPacketAsync(const unsigned char* text, int length) {
    (void)length;
    if (text != nullptr && text[0] != '\0') {
        m_connection->queueText(reinterpret_cast<const char*>(text));
    }
    return 0;
}

std::string HSocket::recievePacketAsync() {
    return m_connection->takeText();
}

void HSocket::postData(float dt) {
    (void)dt;
    if (std::unique_ptr<Message> event = m_connection->takeEvent()) {
        switch (event->kind) {
            case kMessageError:
                m_connected = false;
                ZScriptBridge::evalString(kOnError);
                break;
            case kMessageClosed:
                disconnect();
                ZScriptBridge::evalString(kOnClose);
                break;
            case kMessageConnected:
                m_connected = true;
                ZScriptBridge::evalString(kOnConnected);
                break;
            default:
                break;
        }
    }
    // Also after a closed event or a disconnect from a callback; a connect from a callback has emptied it.
    if (m_connection->hasText()) {
        ZScriptBridge::evalString(kRecieveData);
    }
}

bool HSocket::startThread(void* (*entry)(void*), const std::shared_ptr<Connection>& connection) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* argument = new std::shared_ptr<Connection>(connection);
    connection->descriptorUsers.fetch_add(1, std::memory_order_relaxed);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, entry, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete argument;
        connection->releaseDescriptor();
    }
    return started;
}

void* HSocket::sendThreadEntry(void* argument) {
    const std::shared_ptr<Connection> connection = Connection::adopt(argument);
    pthread_setname_np(pthread_self(), "send thread");
    cocos2d::runWorker("the socket's send thread", [&connection] {
        if (!connection->doConnect()) {
            connection->sendMessageToUIThread(kMessageError);
        } else if (!startThread(recvThreadEntry, connection)) {
            // Nothing would ever read this connection.
            connection->shutdownDescriptor();
            connection->sendMessageToUIThread(kMessageError);
        } else {
            while (connection->doSendPacketAsync()) {
            }
        }
    });
    connection->releaseDescriptor();
    return nullptr;
}

void* HSocket::recvThreadEntry(void* argument) {
    const std::shared_ptr<Connection> connection = Connection::adopt(argument);
    pthread_setname_np(pthread_self(), "recv thread");
    cocos2d::runWorker("the socket's receive thread", [&connection] { connection->doReceiveDataLoop(); });
    connection->releaseDescriptor();
    return nullptr;
}
