#include "UIViewController.h"

#include <string>

#include "PlatformCallLog.h"
#include "UIScreen.h"

UIViewController::UIViewController() {
    PlatformCallLog::record("UIViewController init");
}

const std::shared_ptr<UIView>& UIViewController::view() {
    if (!m_view)
        m_view = loadView();
    return m_view;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    PlatformCallLog::record(std::string(className()) + " setView " + (view ? view->className() : "null"));
    m_view = std::move(view);
}

void UIViewController::setWantsFullScreenLayout(bool wants) {
    PlatformCallLog::record(std::string(className()) + " setWantsFullScreenLayout " + (wants ? "1" : "0"));
    m_wantsFullScreenLayout = wants;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientationPortrait;
}

unsigned UIViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void UIViewController::forEachInTree(const std::function<void(UIViewController&)>& visit) {
    visit(*this);
    // A copy: a visit may change the children.
    const auto children = m_children;
    for (const auto& child : children)
        child->forEachInTree(visit);
}

std::shared_ptr<UIView> UIViewController::loadView() {
    return std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child) {
    if (child && child.get() != this)
        m_children.push_back(std::move(child));
}
