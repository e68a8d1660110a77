#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace {

constexpr int kWaitMs = 20000;

bool waitFor(int descriptor, short events, int timeoutMs = kWaitMs) {
    pollfd entry = {descriptor, events, 0};
    return poll(&entry, 1, timeoutMs) == 1;
}

sockaddr_in loopback(unsigned short port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

unsigned short boundPort(int descriptor) {
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

int boundSocket() {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    if (descriptor < 0 || bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    return descriptor;
}

// The whole text of one member, or false when the payload is anything else.
bool inflateMember(const std::string& payload, std::string* text) {
    z_stream stream = {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    stream.avail_in = static_cast<uInt>(payload.size());
    text->clear();
    int rc;
    do {
        char chunk[4096];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        text->append(chunk, sizeof chunk - stream.avail_out);
    } while (rc == Z_OK);
    const bool whole = rc == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

}  // namespace

LoopbackServer::LoopbackServer(int backlog) {
    m_listener = boundSocket();
    if (listen(m_listener, backlog) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    m_port = boundPort(m_listener);
}

LoopbackServer::~LoopbackServer() {
    closePeer();
    for (int filler : m_fillers) {
        close(filler);
    }
    close(m_listener);
}

bool LoopbackServer::accept() {
    closePeer();
    if (!waitFor(m_listener, POLLIN)) {
        return false;
    }
    m_peer = ::accept(m_listener, nullptr, nullptr);
    return m_peer >= 0;
}

bool LoopbackServer::readExactly(void* data, size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        if (!waitFor(m_peer, POLLIN)) {
            return false;
        }
        const ssize_t got = recv(m_peer, at, size, 0);
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool LoopbackServer::readFrame(std::string* text) {
    unsigned char header[4];
    if (!readExactly(header, sizeof header)) {
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(header[0]) << 24 | static_cast<uint32_t>(header[1]) << 16 |
                            static_cast<uint32_t>(header[2]) << 8 | header[3];
    if (length < 4) {
        return false;
    }
    std::string payload(length - 4, '\0');
    return readExactly(&payload[0], payload.size()) && inflateMember(payload, text);
}

bool LoopbackServer::readUntil(const std::string& end) {
    std::string got;
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
        char byte;
        if (!readExactly(&byte, 1)) {
            return false;
        }
        got += byte;
    }
    return true;
}

bool LoopbackServer::peerEnded() {
    char chunk[65536];
    while (waitFor(m_peer, POLLIN)) {
        const ssize_t got = recv(m_peer, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return true;
        }
    }
    return false;
}

size_t LoopbackServer::unread() const {
    int bytes = 0;
    return ioctl(m_peer, FIONREAD, &bytes) == 0 ? static_cast<size_t>(bytes) : 0;
}

void LoopbackServer::write(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(m_peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("the test server could not write");
        }
        sent += static_cast<size_t>(n);
    }
}

void LoopbackServer::writeFrame(const std::string& text) {
    write(frameOf(gzipMember(text)));
}

void LoopbackServer::closePeer() {
    if (m_peer >= 0) {
        close(m_peer);
        m_peer = -1;
    }
}

void LoopbackServer::resetPeer() {
    const linger abort = {1, 0};
    setsockopt(m_peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    closePeer();
}

void LoopbackServer::fillBacklog() {
    const sockaddr_in address = loopback(m_port);
    for (;;) {
        const int filler = socket(AF_INET, SOCK_STREAM, 0);
        fcntl(filler, F_SETFL, O_NONBLOCK);
        m_fillers.push_back(filler);
        connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (!waitFor(filler, POLLOUT, 500)) {
            return;
        }
    }
}

std::string noise(size_t size) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> nonNul(1, 255);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(nonNul(random));
    }
    return bytes;
}

std::string gzipMember(const std::string& text, size_t size) {
    std::string extra(size > 0 ? 0xFFFF : 0, 'x');
    gz_header header = {};
    header.os = 3;
    size_t padding = 0;
    std::string member;
    // The first pass measures the member with an empty extra field, the second pads it.
    for (int pass = 0; pass < (size > 0 ? 2 : 1); ++pass) {
        z_stream stream = {};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (size > 0) {
            header.extra = reinterpret_cast<Bytef*>(&extra[0]);
            header.extra_len = static_cast<uInt>(padding);
            deflateSetHeader(&stream, &header);
        }
        member.assign(deflateBound(&stream, text.size()) + padding + 2, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(&member[0]);
        stream.avail_out = static_cast<uInt>(member.size());
        deflate(&stream, Z_FINISH);
        member.resize(stream.total_out);
        deflateEnd(&stream);
        if (size > 0 && pass == 0) {
            if (member.size() > size || size - member.size() > 0xFFFF) {
                throw std::runtime_error("no member of that size for this text");
            }
            padding = size - member.size();
        }
    }
    return member;
}

std::string lengthHeader(uint32_t length) {
    const uint32_t wire = htonl(length);
    return std::string(reinterpret_cast<const char*>(&wire), sizeof wire);
}

std::string frameOf(const std::string& payload) {
    return lengthHeader(static_cast<uint32_t>(payload.size() + 4)) + payload;
}

unsigned short closedPort() {
    const int descriptor = boundSocket();
    const unsigned short port = boundPort(descriptor);
    close(descriptor);
    return port;
}
