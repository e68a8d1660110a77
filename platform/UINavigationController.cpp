#include "UINavigationController.h"

#include <string>

#include "PlatformCallLog.h"

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : UIViewController(Unrecorded{}) {
    PlatformCallLog::record(std::string("UINavigationController initWithRootViewController ") +
                            (rootViewController ? rootViewController->className() : "null"));
    addChildViewController(std::move(rootViewController));
}

UIViewController* UINavigationController::topViewController() const {
    return childViewControllers().empty() ? nullptr : childViewControllers().back().get();
}

void UINavigationController::setNavigationBarHidden(bool hidden) {
    PlatformCallLog::record(std::string("UINavigationController setNavigationBarHidden ") +
                            (hidden ? "1" : "0"));
    m_navigationBarHidden = hidden;
}

bool UINavigationController::shouldAutorotateToInterfaceOrientation(
    UIInterfaceOrientation orientation) const {
    const UIViewController* top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : UIViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

unsigned UINavigationController::supportedInterfaceOrientations() const {
    const UIViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

bool UINavigationController::shouldAutorotate() const {
    const UIViewController* top = topViewController();
    return top ? top->shouldAutorotate() : UIViewController::shouldAutorotate();
}

std::shared_ptr<UIView> UINavigationController::loadView() {
    std::shared_ptr<UIView> container = UIViewController::loadView();
    if (UIViewController* top = topViewController())
        container->attachSubview(top->view());
    return container;
}
