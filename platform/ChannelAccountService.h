#ifndef ZELVO_PLATFORM_CHANNELACCOUNTSERVICE_H
#define ZELVO_PLATFORM_CHANNELACCOUNTSERVICE_H

#include <memory>
#include <string>

// The account service's callbacks, on the main thread; a delegate overrides those it needs.
class ChannelAccountServiceDelegate {
public:
    virtual ~ChannelAccountServiceDelegate() = default;
    virtual void userLoginWithserviceTokenKey(const std::string& token) { (void)token; }
    virtual void quickGameWithserviceTokenKey(const std::string& token) { (void)token; }
    virtual void userLoginOut() {}
    virtual void closeWindow() {}
};

// The distribution channel's account service object and its login panel. Nothing is shown: the panel is
// a state that the host ends. With a login token set (a host setting), a shown panel delivers it as a
// login on a later turn of the run loop; otherwise the host's commands deliver a login, a quick game or
// the panel's closing. The panel closes before it delivers. The delegate is not owned. Main thread only.
class ChannelAccountService {
public:
    ChannelAccountService();
    ~ChannelAccountService();
    ChannelAccountService(const ChannelAccountService&) = delete;
    ChannelAccountService& operator=(const ChannelAccountService&) = delete;

    void setDelegate(ChannelAccountServiceDelegate* delegate);
    ChannelAccountServiceDelegate* delegate() const { return m_delegate; }

    // Shows the login panel; showing it while it is shown changes nothing.
    void showLoginPanel();
    bool isPanelShown() const { return m_panelShown; }

    // The token a shown panel delivers by itself; empty: none (the host's commands deliver).
    static void setLoginToken(const std::string& token);
    // True while some service shows its panel.
    static bool anyPanelShown();

    // The host's commands, delivered at once through the service whose panel is shown (the one shown
    // last when several are). False, and nothing delivered, when no panel is shown.
    static bool panelLogin(const std::string& token);
    static bool panelQuickGame(const std::string& token);
    static bool panelClose();
    // The log-out callback of the service that delivered the last login or quick game; false when none
    // did since the last log-out.
    static bool logOut();

private:
    enum Ending { kLogin, kQuickGame, kClose };
    static bool endShownPanel(Ending ending, const std::string& token);
    void endPanel(Ending ending, const std::string& token);

    ChannelAccountServiceDelegate* m_delegate = nullptr;
    bool m_panelShown = false;
    bool m_loggedIn = false;
    // A posted delivery holds the service weakly.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();
};

#endif
