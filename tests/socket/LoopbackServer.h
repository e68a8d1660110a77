#ifndef SOCKET_TESTS_LOOPBACK_SERVER_H
#define SOCKET_TESTS_LOOPBACK_SERVER_H

#include <cstdint>
#include <string>
#include <vector>

// A game server on 127.0.0.1 (any free port) driven step by step from the test's own thread. Every wait
// gives up after 20 seconds, so a fault shows as a failed step rather than a hung test.
class LoopbackServer {
public:
    explicit LoopbackServer(int backlog = 8);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short port() const { return m_port; }

    // Takes the next connection as the peer.
    bool accept();
    // One whole frame from the peer, its member inflated by zlib itself. False on the end of the stream,
    // a time-out or a payload that is not exactly one gzip member.
    bool readFrame(std::string* text);
    // Reads until what the peer sent ends with `end` (the head of an HTTP request, say).
    bool readUntil(const std::string& end);
    // True once the peer's stream has ended; what it sent until then is read and dropped.
    bool peerEnded();
    // Bytes from the peer that have arrived and wait to be read.
    size_t unread() const;

    void write(const std::string& bytes);
    void writeFrame(const std::string& text);
    void closePeer();
    // Ends the peer connection with a reset rather than an orderly close.
    void resetPeer();
    // Connects to itself, never accepting, until the kernel leaves a connection attempt unanswered: from
    // then on no attempt completes.
    void fillBacklog();

private:
    bool readExactly(void* data, size_t size);

    int m_listener = -1;
    int m_peer = -1;
    std::vector<int> m_fillers;
    unsigned short m_port = 0;
};

// Bytes that do not compress, the same for every call of one size; none is NUL, so a text made of them
// is sent whole.
std::string noise(size_t size);
// One gzip member of the text; with `size`, padded through the header's extra field to exactly that
// many bytes.
std::string gzipMember(const std::string& text, size_t size = 0);
// The 4-byte big-endian length that counts itself.
std::string lengthHeader(uint32_t length);
// A whole frame around the payload.
std::string frameOf(const std::string& payload);

// A port on 127.0.0.1 that nothing listens on.
unsigned short closedPort();

#endif
