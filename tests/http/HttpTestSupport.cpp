#include "HttpTestSupport.h"

#include <chrono>
#include <thread>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

void HttpFixture::SetUp() {
    frames_.reset(new DirectorFrames());
    cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());
    server.reset(new HttpTestServer());
}

void HttpFixture::TearDown() {
    server.reset();
    frames_.reset();
}

void HttpFixture::frame() {
    frames_->frame();
}

bool HttpFixture::framesUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        frame();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
