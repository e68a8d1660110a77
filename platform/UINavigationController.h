#ifndef ZELVO_PLATFORM_UINAVIGATIONCONTROLLER_H
#define ZELVO_PLATFORM_UINAVIGATIONCONTROLLER_H

#include "UIViewController.h"

// A navigation controller holding one root controller; nothing is pushed on it. It answers the
// orientation questions with its top controller's answers, so that the game's controller decides.
class UINavigationController : public UIViewController {
public:
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);

    const char* className() const override { return "UINavigationController"; }

    UIViewController* topViewController() const;

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

protected:
    // A container over the whole screen holding the top controller's view.
    std::shared_ptr<UIView> loadView() override;

private:
    bool m_navigationBarHidden = false;
};

#endif
