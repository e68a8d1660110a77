#ifndef ZELVO_PLATFORM_CHANNELACCOUNTSERVICE_H
#define ZELVO_PLATFORM_CHANNELACCOUNTSERVICE_H

#include <string>

// The account service's callbacks, on the main thread. They come from the login panel, which is not
// provided yet, so nothing calls them so far; a delegate overrides those it needs.
class ChannelAccountServiceDelegate {
public:
    virtual ~ChannelAccountServiceDelegate() = default;
    virtual void userLoginWithserviceTokenKey(const std::string& token) { (void)token; }
    virtual void quickGameWithserviceTokenKey(const std::string& token) { (void)token; }
    virtual void userLoginOut() {}
    virtual void closeWindow() {}
};

// The distribution channel's account service object. The delegate is not owned. Main thread only.
class ChannelAccountService {
public:
    ChannelAccountService();
    ChannelAccountService(const ChannelAccountService&) = delete;
    ChannelAccountService& operator=(const ChannelAccountService&) = delete;

    void setDelegate(ChannelAccountServiceDelegate* delegate);
    ChannelAccountServiceDelegate* delegate() const { return m_delegate; }

private:
    ChannelAccountServiceDelegate* m_delegate = nullptr;
};

#endif
