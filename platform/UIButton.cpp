#include "UIButton.h"

#include "PlatformCallLog.h"

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    return std::shared_ptr<UIButton>(new UIButton(type));
}

void UIButton::addTarget(Action action, unsigned controlEvents) {
    m_targets.push_back(Target{std::move(action), controlEvents});
}

void UIButton::sendActionsForControlEvents(unsigned controlEvents) {
    // A copy: an action may change the targets or let the button go.
    const std::vector<Target> targets = m_targets;
    for (const Target& target : targets) {
        if ((target.events & controlEvents) != 0)
            target.action(this);
    }
}

void UIButton::tap() {
    PlatformCallLog::record("UIButton touchUpInside");
    sendActionsForControlEvents(UIControlEventTouchUpInside);
}
