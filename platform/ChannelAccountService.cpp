#include "ChannelAccountService.h"

#include <algorithm>
#include <string>
#include <vector>

#include "PlatformCallLog.h"
#include "platform/CCRunLoop.h"

namespace {

std::string s_loginToken;
// Every live service, oldest first. Never destroyed: a service may outlive static destruction.
std::vector<ChannelAccountService*>& services() {
    static auto* list = new std::vector<ChannelAccountService*>();
    return *list;
}

}  // namespace

ChannelAccountService::ChannelAccountService() {
    PlatformCallLog::record("ChannelAccountService create");
    services().push_back(this);
}

ChannelAccountService::~ChannelAccountService() {
    services().erase(std::remove(services().begin(), services().end(), this), services().end());
}

void ChannelAccountService::setDelegate(ChannelAccountServiceDelegate* delegate) {
    PlatformCallLog::record(std::string("ChannelAccountService setDelegate ") +
                            (delegate ? "delegate" : "null"));
    m_delegate = delegate;
}

void ChannelAccountService::setLoginToken(const std::string& token) {
    s_loginToken = token;
}

void ChannelAccountService::showLoginPanel() {
    PlatformCallLog::record("ChannelAccountService showLoginPanel");
    if (m_panelShown)
        return;
    m_panelShown = true;
    if (s_loginToken.empty())
        return;
    std::weak_ptr<char> alive = m_lifetime;
    const std::string token = s_loginToken;
    cocos2d::CCRunLoop::sharedRunLoop()->post([this, alive, token] {
        // Closed by the host meanwhile: the panel has nothing left to deliver.
        if (!alive.expired() && m_panelShown)
            endPanel(kLogin, token);
    });
}

bool ChannelAccountService::anyPanelShown() {
    return std::any_of(services().begin(), services().end(),
                       [](const ChannelAccountService* service) { return service->m_panelShown; });
}

bool ChannelAccountService::panelLogin(const std::string& token) {
    return endShownPanel(kLogin, token);
}

bool ChannelAccountService::panelQuickGame(const std::string& token) {
    return endShownPanel(kQuickGame, token);
}

bool ChannelAccountService::panelClose() {
    return endShownPanel(kClose, "");
}

bool ChannelAccountService::endShownPanel(Ending ending, const std::string& token) {
    auto it = std::find_if(services().rbegin(), services().rend(),
                           [](const ChannelAccountService* service) { return service->m_panelShown; });
    if (it == services().rend())
        return false;
    (*it)->endPanel(ending, token);
    return true;
}

void ChannelAccountService::endPanel(Ending ending, const std::string& token) {
    m_panelShown = false;
    if (ending != kClose) {
        // Only the last service to deliver a login may log out.
        for (ChannelAccountService* service : services())
            service->m_loggedIn = false;
        m_loggedIn = true;
    }
    static const char* const kCallbacks[] = {"userLoginWithserviceTokenKey", "quickGameWithserviceTokenKey",
                                             "closeWindow"};
    PlatformCallLog::record(std::string("deliver ") + kCallbacks[ending]);
    if (m_delegate == nullptr)
        return;
    switch (ending) {
        case kLogin:
            m_delegate->userLoginWithserviceTokenKey(token);
            break;
        case kQuickGame:
            m_delegate->quickGameWithserviceTokenKey(token);
            break;
        case kClose:
            m_delegate->closeWindow();
            break;
    }
}

bool ChannelAccountService::logOut() {
    auto it = std::find_if(services().begin(), services().end(),
                           [](const ChannelAccountService* service) { return service->m_loggedIn; });
    if (it == services().end())
        return false;
    ChannelAccountService* service = *it;
    service->m_loggedIn = false;
    PlatformCallLog::record("deliver userLoginOut");
    if (service->m_delegate != nullptr)
        service->m_delegate->userLoginOut();
    return true;
}
