#include "ChannelUpdateChecker.h"

#include <cstdio>

#include "NSLog.h"
#include "PlatformCallLog.h"
#include "platform/CCRunLoop.h"

namespace {

ChannelUpdateAnswer& configuredAnswer() {
    static ChannelUpdateAnswer answer;
    return answer;
}

}  // namespace

ChannelUpdateChecker::ChannelUpdateChecker() {
    PlatformCallLog::record("ChannelUpdateChecker create");
}

void ChannelUpdateChecker::setAnswer(const ChannelUpdateAnswer& answer) {
    configuredAnswer() = answer;
}

const ChannelUpdateAnswer& ChannelUpdateChecker::answer() {
    return configuredAnswer();
}

void ChannelUpdateChecker::setDelegate(ChannelUpdateCheckerDelegate* delegate) {
    PlatformCallLog::record(std::string("ChannelUpdateChecker setDelegate ") +
                            (delegate ? "delegate" : "null"));
    m_delegate = delegate;
}

void ChannelUpdateChecker::setTimeout(double seconds) {
    char call[64];
    snprintf(call, sizeof call, "ChannelUpdateChecker setTimeout %g", seconds);
    PlatformCallLog::record(call);
    m_timeout = seconds;
}

void ChannelUpdateChecker::check(const std::string& bundleIdentifier, const std::string& version) {
    PlatformCallLog::record("ChannelUpdateChecker check " + bundleIdentifier + " " + version);
    std::weak_ptr<char> alive = m_lifetime;
    const ChannelUpdateAnswer answer = configuredAnswer();
    cocos2d::CCRunLoop::sharedRunLoop()->post([this, alive, answer] {
        if (!alive.expired())
            deliver(answer);
    });
}

void ChannelUpdateChecker::deliver(const ChannelUpdateAnswer& answer) {
    if (m_delegate == nullptr)
        return;
    if (answer.kind == ChannelUpdateAnswer::kError) {
        PlatformCallLog::record("deliver happenError " + answer.error);
        m_delegate->happenError(answer.error);
    } else {
        const bool isLatest = answer.kind == ChannelUpdateAnswer::kLatest;
        PlatformCallLog::record(std::string("deliver checkResult ") + (isLatest ? "1" : "0"));
        m_delegate->checkResult(isLatest);
    }
}

void ChannelUpdateChecker::install() {
    PlatformCallLog::record("ChannelUpdateChecker install");
    NSLog("ChannelUpdateChecker: installing the newer version was requested");
    m_installRequested = true;
}
