#include "ZiOSHelper.h"

#include "EAGLView.h"
#include "JSONReader.h"
#include "MPMoviePlayerController.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSNotificationCenter.h"
#include "NSURL.h"
#include "RootViewController.h"
#include "ServerHosts.h"
#include "UIButton.h"
#include "UIScreen.h"
#include "UIWebView.h"

namespace {

// The OpenGL view, or null after a log line naming what could not be shown.
std::shared_ptr<EAGLView> openGLView(const char* what) {
    std::shared_ptr<EAGLView> view = EAGLView::sharedEGLView();
    if (!view)
        NSLog("ZiOSHelper: no OpenGL view to show the %s on", what);
    return view;
}

// A transparent button over the frame that calls `action` on touch-up-inside.
std::shared_ptr<UIButton> closeButton(const CGRect& frame, UIButton::Action action) {
    std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return button;
}

}  // namespace

ZiOSHelper* ZiOSHelper::shared() {
    // Thread-safe first use; never released.
    static ZiOSHelper* instance = new ZiOSHelper();
    return instance;
}

void ZiOSHelper::showWebView(const std::string& address) {
    std::shared_ptr<EAGLView> glView = openGLView("web view");
    if (!glView)
        return;
    const NSURLRequest request = NSURLRequest::requestWithURL(NSURL::URLWithString(address));
    // The screen's bounds are portrait: H is the long side, across the landscape interface.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat W = screen.size.width, H = screen.size.height;

    std::shared_ptr<UIView> overlay = std::make_shared<UIView>(CGRectMake(0, 0, H, W));
    overlay->setOpaque(false);
    m_webNotifyView = overlay;
    overlay->addSubview(closeButton(overlay->frame(), [this](UIView* sender) { hideWebView(sender); }));

    std::shared_ptr<UIWebView> webView =
        std::make_shared<UIWebView>(CGRectMake(H * 0.125f, W * 0.0625f, H * 0.75f, W * 0.875f));
    webView->setOpaque(false);
    webView->setScalesPageToFit(true);
    webView->setAllowsInlineMediaPlayback(true);
    webView->setBackgroundColor(UIColor::clearColor());
    webView->loadRequest(request);
    overlay->addSubview(webView);

    glView->addSubview(overlay);
}

void ZiOSHelper::hideWebView(UIView* sender) {
    std::shared_ptr<UIView> last = m_webNotifyView.lock();
    // The tapped button's own overlay, so that an older overlay's button never closes a newer one.
    UIView* overlay = sender != nullptr ? sender->superview() : last.get();
    if (overlay == nullptr)
        return;
    if (overlay == last.get())
        m_webNotifyView.reset();
    overlay->removeFromSuperview();
}

void ZiOSHelper::playMovie(const std::string& name) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "");
    if (path.empty()) {
        NSLog("ZiOSHelper: no movie \"%s\" in the bundle; nothing is played", name.c_str());
        return;
    }
    std::shared_ptr<EAGLView> glView = openGLView("movie");
    if (!glView)
        return;
    if (m_player)
        hideMovieView(m_skipButton.lock().get());

    m_player = MPMoviePlayerController::initWithContentURL(NSURL::fileURLWithPath(path));
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // One registration for every movie, not one more each time.
    center->removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, nullptr);
    center->addObserver(
        this, [this](const NSNotification& notification) { moviePlayBackDidFinish(notification); },
        MPMoviePlayerPlaybackDidFinishNotification, nullptr);
    m_player->setControlStyle(MPMovieControlStyleNone);
    m_player->prepareToPlay();
    m_player->play();

    const std::shared_ptr<MPMoviePlayerView>& playerView = m_player->view();
    playerView->setFrame(glView->frame());
    glView->addSubview(playerView);

    std::shared_ptr<UIButton> skip =
        closeButton(playerView->frame(), [this](UIView* sender) { hideMovieView(sender); });
    m_skipButton = skip;
    glView->addSubview(skip);
}

void ZiOSHelper::moviePlayBackDidFinish(const NSNotification& notification) {
    NSLog("moviePlayBackDidFinish: called");
    // The end of a movie already replaced (registered for any sender) must not hide the current one.
    if (notification.object.get() != m_player.get())
        return;
    hideMovieView(nullptr);
}

void ZiOSHelper::hideMovieView(UIView* sender) {
    if (sender != nullptr)
        sender->removeFromSuperview();
    if (!m_player)
        return;
    // Held here: the steps below let the player go.
    const std::shared_ptr<MPMoviePlayerController> player = m_player;
    player->view()->setAlpha(0);
    player->stop();
    player->view()->removeFromSuperview();
    m_player.reset();
}

int ZiOSHelper::showSdk() {
    if (std::shared_ptr<RootViewController> root = RootViewController::currentInstance())
        root->showKYLogin();
    return 1;
}

void ZiOSHelper::sendLoginRequest(const std::map<std::string, std::string>& dictionary) {
    auto entry = dictionary.find("key");
    const std::string token = entry != dictionary.end() ? entry->second : "";
    NSLog("test login {key = \"%s\"}", maskedCredential(token).c_str());
    // Escaped, so that a token holding "&" or "#" stays one query value.
    const std::string address =
        "http://" + ServerHosts::loginHost() + "/sdk/ios/ky/login.php?key=" + NSURLPercentEncode(token);
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(NSURL::URLWithString(address));
    request->setDelegate(this);
    request->startAsynchronous();
}

void ZiOSHelper::requestFinished(HTTPRequest* request) {
    const std::string& text = request->responseString();
    NSLog("response: %zu bytes, HTTP status %ld", text.size(), request->responseStatusCode());
    const JSONReader dic = JSONReader::parse(text);
    NSLog("dic: %s", dic.description({"session"}).c_str());
    if (!dic.isObject()) {
        NSLog("ZiOSHelper: the login answer is not a JSON object; the session stays");
        return;
    }
    // A missing "status" reads as 0.
    if (dic.intForKey("status") != 0)
        return;
    setSession(dic.stringForKey("session"));
    if (std::shared_ptr<RootViewController> root = RootViewController::currentInstance())
        root->setUserId(dic.stringForKey("userid"));
}

void ZiOSHelper::requestFailed(HTTPRequest* request) {
    NSLog("request failed...");
    NSLog("error: %s", request->error().c_str());
}
