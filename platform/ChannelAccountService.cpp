#include "ChannelAccountService.h"

#include <string>

#include "PlatformCallLog.h"

ChannelAccountService::ChannelAccountService() {
    PlatformCallLog::record("ChannelAccountService create");
}

void ChannelAccountService::setDelegate(ChannelAccountServiceDelegate* delegate) {
    PlatformCallLog::record(std::string("ChannelAccountService setDelegate ") +
                            (delegate ? "delegate" : "null"));
    m_delegate = delegate;
}
