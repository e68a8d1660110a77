#ifndef ZELVO_TESTS_HTTP_TEST_SUPPORT_H
#define ZELVO_TESTS_HTTP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DirectorFrames.h"
#include "HttpTestServer.h"

// A loopback server and the director driven frame by frame on the fast clock.
class HttpFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void frame();
    // Frames, a millisecond apart in real time, until the condition holds; false after `seconds`.
    bool framesUntil(const std::function<bool()>& done, double seconds = 20);

    std::unique_ptr<HttpTestServer> server;

private:
    std::unique_ptr<DirectorFrames> frames_;
};

#endif
