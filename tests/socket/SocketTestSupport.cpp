#include "SocketTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "CCDirector.h"
#include "platform/CCEGLView.h"

int socketThreadCount() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "send thread" || name == "recv thread";
    }
    return count;
}

bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool returnsPromptly(const std::function<void()>& call, const std::function<void()>& release) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool hung = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            hung = true;
            lock.unlock();
            release();
        }
    });
    call();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    return !hung;
}

bool waitForSocketThreads(int count) {
    return waitUntil([count] { return socketThreadCount() == count; });
}

int openDescriptorCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

void SocketFixture::SetUp() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    director->startAnimation();
}

void SocketFixture::TearDown() {
    endConnection();
}

void SocketFixture::endConnection() {
    socket->disconnect();
    EXPECT_TRUE(waitForSocketThreads(0)) << "socket threads left running";
}

void SocketFixture::frame() {
    cocos2d::CCDirector::sharedDirector()->mainLoop();
}
