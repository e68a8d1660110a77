#ifndef ZELVO_ROOTVIEWCONTROLLER_H
#define ZELVO_ROOTVIEWCONTROLLER_H

#include <memory>
#include <string>

#include "ChannelAccountService.h"
#include "UIViewController.h"

// The game's view controller: its view is the OpenGL view, it accepts only the two landscape
// orientations, and it is the delegate of the channel's account service, whose tokens it passes on to
// the login verification. Main thread only.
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

    // The login flow.
    void showKYLogin();
    void userLoginWithserviceTokenKey(const std::string& token) override;
    void quickGameWithserviceTokenKey(const std::string& token) override;
    void doLogin(const std::string& token);
    // The game shows its login scene; the session stays.
    void userLoginOut() override;
    void closeWindow() override {}
    // The user id of the last verified login.
    void setUserId(const std::string& userId) { m_userid = userId; }
    const std::string& getUserId() const { return m_userid; }

private:
    std::unique_ptr<ChannelAccountService> m_userSdk;
    std::string m_userid;
};

#endif
