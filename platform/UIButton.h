#ifndef ZELVO_PLATFORM_UIBUTTON_H
#define ZELVO_PLATFORM_UIBUTTON_H

#include <functional>
#include <memory>
#include <vector>

#include "UIView.h"

enum UIButtonType {
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect = 1,
};

// The control events the system uses.
enum : unsigned {
    UIControlEventTouchUpInside = 1u << 6,
};

// A button: a view that sends its actions for the control events they were added for. A custom button
// shows nothing of its own, so with no image it is invisible and still takes touches. Main thread only.
class UIButton : public UIView {
public:
    // The sender is the button; an action may remove it from its superview.
    typedef std::function<void(UIView* sender)> Action;

    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    UIButtonType buttonType() const { return m_type; }

    const char* className() const override { return "UIButton"; }

    void addTarget(Action action, unsigned controlEvents);
    void sendActionsForControlEvents(unsigned controlEvents);
    // A tap is a touch up inside.
    void tap() override;

private:
    explicit UIButton(UIButtonType type) : UIView(CGRect()), m_type(type) {}

    struct Target {
        Action action;
        unsigned events;
    };

    UIButtonType m_type;
    std::vector<Target> m_targets;
};

#endif
