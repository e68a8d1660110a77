#ifndef ZELVO_HSOCKET_H
#define ZELVO_HSOCKET_H

#include <memory>
#include <string>

#include "cocoa/CCObject.h"

// The game-server connection. One TCP connection at a time; every message, both ways, is one frame: a
// 4-byte big-endian length that counts the whole frame, then one gzip member of the text. Each connection
// has a send thread ("send thread": resolves, connects, writes) and a receive thread ("recv thread":
// reads, inflates); they hand texts and connection events to the main thread through queues, and a poll
// scheduled every frame answers the scripts with the "SocketHelper" texts.
//
// Every connection owns its queues, stop flag and descriptor, so threads of an ended connection, which
// nobody joins, can never act on a newer one; their late events are simply never polled. The descriptor
// is closed when the last of its two threads ends, and only those threads ever use it.
//
// The main thread never waits for the network: the send thread holds the send queue's lock only to take a
// text, and compresses and writes without it.
//
// The public operations run on the main thread.
class HSocket : public cocos2d::CCObject {
public:
    // A connection event, owned by its queue until the poll has handled it.
    struct Message {
        int kind;
    };
    enum { kMessageError = 0, kMessageClosed = 1, kMessageConnected = 2 };

    // The one instance, made on first use and never destroyed.
    static HSocket* getInstance();

    // Ends the current connection, if any, drops every text and event it left, and starts an attempt
    // whose outcome the scripts hear on a later frame. Always 0.
    int connect(const char* host, unsigned short port);
    // Ends the current connection and the poll: no script text is evaluated for it any more. A frame
    // being written still goes out if the peer takes it within a few seconds; texts still queued are not
    // written. Texts received so far stay readable until the next connect.
    void disconnect();
    // Set only when the poll handles the connected event, so it lags the connection by up to a frame.
    bool connected();
    // Queues the text up to its first NUL; written after the connected event, in order. `length` is not
    // used. An empty text is dropped: it would arrive as an empty text, which reads as "none waiting".
    // The queue has no bound: texts a peer does not take pile up until the connection ends. Always 0.
    int sendPacketAsync(const unsigned char* text, int length);
    // Removes and returns the oldest received text (NUL bytes kept); empty when none waits.
    std::string recievePacketAsync();

private:
    struct Connection;

    HSocket();

    // Ends the current connection's threads and puts a fresh, empty connection in its place.
    void init();
    // The per-frame poll: at most one connection event, then "SocketHelper.recieveData();" once while
    // texts wait.
    void postData(float dt);

    // Starts a detached thread that owns a reference to the connection. False when it could not start.
    static bool startThread(void* (*entry)(void*), const std::shared_ptr<Connection>& connection);
    static void* sendThreadEntry(void* connection);
    static void* recvThreadEntry(void* connection);

    std::string m_host;
    unsigned short m_port = 0;
    bool m_connected = false;
    std::shared_ptr<Connection> m_connection;  // never null
};

#endif
