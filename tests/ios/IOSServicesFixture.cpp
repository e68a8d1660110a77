#include "IOSServicesFixture.h"

#include "PlatformCallLog.h"
#include "ZiOSHelper.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCRunLoop;

void IOSServicesFixture::SetUp() {
    CCRunLoop::sharedRunLoop()->setClockMode(CCRunLoop::kClockReal);
    glView = EAGLView::viewWithFrame(CGRectMake(0, 0, 480, 320), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16,
                                     false, nullptr, false, 0);
    root = std::make_shared<RootViewController>();
    root->setView(glView);
    root->viewDidAppear(false);
    ZiOSHelper::shared()->setSession("");
    ChannelAccountService::setLoginToken("");
    PlatformCallLog::clear();
    PlatformCallLog::setRecording(true);
}

void IOSServicesFixture::TearDown() {
    ZiOSHelper::shared()->hideMovieView(nullptr);
    turnRunLoop();
    PlatformCallLog::setRecording(false);
    PlatformCallLog::clear();
}

bool IOSServicesFixture::runUntil(const std::function<bool()>& done) {
    return CCRunLoop::sharedRunLoop()->runUntil(done, 30);
}

void IOSServicesFixture::turnRunLoop() {
    bool turned = false;
    CCRunLoop::sharedRunLoop()->post([&turned] { turned = true; });
    runUntil([&turned] { return turned; });
}

std::vector<std::string> IOSServicesFixture::logLines() {
    std::vector<std::string> lines;
    for (const std::string& call : PlatformCallLog::calls()) {
        if (call.compare(0, 6, "NSLog ") == 0)
            lines.push_back(call.substr(6));
    }
    return lines;
}
