#ifndef SOCKET_TESTS_SOCKET_TEST_SUPPORT_H
#define SOCKET_TESTS_SOCKET_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>

#include "HSocket.h"

// Threads of this process named "send thread" or "recv thread". A send thread names itself first thing;
// a receive thread carries its creator's name until it does.
int socketThreadCount();
// Waits up to 20 seconds for exactly `count` of them.
bool waitForSocketThreads(int count);
// Descriptors open in this process.
int openDescriptorCount();
// Waits up to 20 seconds for the condition, checking it every millisecond.
bool waitUntil(const std::function<bool()>& done);
// Runs `call` on this thread. When it has not returned within 20 seconds, `release` runs on another
// thread so that it can return, and the answer is false.
bool returnsPromptly(const std::function<void()>& call, const std::function<void()>& release);

// Frames run by the engine's director, so that the socket's poll runs as it does in the game. Each test
// ends with the connection closed and every socket thread gone.
class SocketFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // One frame of the main loop.
    void frame();
    // Disconnects and waits for every socket thread to end.
    void endConnection();

    HSocket* socket = HSocket::getInstance();
};

#endif
