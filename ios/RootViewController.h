#ifndef ZELVO_ROOTVIEWCONTROLLER_H
#define ZELVO_ROOTVIEWCONTROLLER_H

#include <memory>

#include "ChannelAccountService.h"
#include "UIViewController.h"

// The game's view controller: its view is the OpenGL view, it accepts only the two landscape
// orientations, and it is the delegate of the channel's account service. Main thread only.
class RootViewController : public UIViewController,
                           public ChannelAccountServiceDelegate,
                           public std::enable_shared_from_this<RootViewController> {
public:
    // Creates the account service and becomes its delegate.
    RootViewController();

    const char* className() const override { return "RootViewController"; }

    // The controller whose view has appeared, null before any has.
    static std::shared_ptr<RootViewController> currentInstance();

    // Becomes the current instance; the base operation is not wanted.
    void viewDidAppear(bool animated) override;

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

    ChannelAccountService* userSdk() const { return m_userSdk.get(); }

private:
    std::unique_ptr<ChannelAccountService> m_userSdk;
};

#endif
