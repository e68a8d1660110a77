#ifndef ZELVO_IOS_ZIOSHELPER_H
#define ZELVO_IOS_ZIOSHELPER_H

#include <map>
#include <memory>
#include <string>

#include "HTTPRequest.h"

class MPMoviePlayerController;
class UIView;
struct NSNotification;

// The one platform object behind the native services: the web view overlay, the movie player, the
// channel login verification and the session text. Made on first use (from any thread), never
// destroyed; everything else on the main thread.
class ZiOSHelper : public HTTPRequestDelegate {
public:
    static ZiOSHelper* shared();

    // An overlay over the OpenGL view, all of it a transparent close button, with the page's web view in
    // its middle.
    void showWebView(const std::string& address);
    // Removes the overlay the sender (its close button) lies on; with no sender, the last one shown.
    void hideWebView(UIView* sender);

    // Plays the movie file of that name from the bundle in a player view over the OpenGL view, under a
    // full-screen invisible skip button. A movie playing already is hidden first.
    void playMovie(const std::string& name);
    void moviePlayBackDidFinish(const NSNotification& notification);
    // Removes the sender (a skip button) and hides the current movie, if any.
    void hideMovieView(UIView* sender);

    // Asks the root controller for the channel's login panel (nothing before its view appeared).
    int showSdk();
    const std::string& getSession() const { return m_session; }
    void showCenter() {}

    // Verifies the token in the entry "key" with the login server; the answer sets the session.
    void sendLoginRequest(const std::map<std::string, std::string>& dictionary);
    void requestFinished(HTTPRequest* request) override;
    void requestFailed(HTTPRequest* request) override;

    const std::string& session() const { return m_session; }
    void setSession(const std::string& session) { m_session = session; }

    // The overlay shown last while it is on screen; null otherwise.
    std::shared_ptr<UIView> webNotifyView() const { return m_webNotifyView.lock(); }
    // The player while a movie is shown.
    const std::shared_ptr<MPMoviePlayerController>& player() const { return m_player; }

private:
    ZiOSHelper() = default;

    // The OpenGL view never owns the overlay's reference here: it goes when the overlay is removed.
    std::weak_ptr<UIView> m_webNotifyView;
    std::shared_ptr<MPMoviePlayerController> m_player;
    // The current movie's skip button, to take it away when another movie replaces this one.
    std::weak_ptr<UIView> m_skipButton;
    std::string m_session;
};

#endif
