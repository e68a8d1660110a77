#include "RootViewController.h"

#include "ZNativeUtils.h"
#include "ZiOSHelper.h"

namespace {

std::shared_ptr<RootViewController> s_currentInstance;

}  // namespace

RootViewController::RootViewController() : m_userSdk(new ChannelAccountService()) {
    m_userSdk->setDelegate(this);
}

std::shared_ptr<RootViewController> RootViewController::currentInstance() {
    return s_currentInstance;
}

void RootViewController::viewDidAppear(bool) {
    s_currentInstance = shared_from_this();
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return UIInterfaceOrientationIsLandscape(orientation);
}

unsigned RootViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskLandscape;
}

void RootViewController::showKYLogin() {
    m_userSdk->showLoginPanel();
}

void RootViewController::userLoginWithserviceTokenKey(const std::string& token) {
    doLogin(token);
}

void RootViewController::quickGameWithserviceTokenKey(const std::string& token) {
    doLogin(token);
}

void RootViewController::doLogin(const std::string& token) {
    ZiOSHelper::shared()->sendLoginRequest({{"key", token}});
}

void RootViewController::userLoginOut() {
    ZNativeUtils::logOff();
}
