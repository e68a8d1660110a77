#include "RootViewController.h"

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
