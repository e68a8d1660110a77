#include "MPMoviePlayerController.h"

#include <algorithm>
#include <vector>

#include "NSNotificationCenter.h"
#include "PlatformCallLog.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCRunLoop;

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";

namespace {

double s_playbackDuration = 5;
// Never destroyed: a player may outlive static destruction.
std::vector<MPMoviePlayerController*>& playing() {
    static auto* list = new std::vector<MPMoviePlayerController*>();
    return *list;
}

void forget(MPMoviePlayerController* player) {
    playing().erase(std::remove(playing().begin(), playing().end(), player), playing().end());
}

}  // namespace

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const NSURL& url) {
    PlatformCallLog::record("MPMoviePlayerController initWithContentURL " + url.absoluteString());
    return std::shared_ptr<MPMoviePlayerController>(new MPMoviePlayerController(url));
}

MPMoviePlayerController::MPMoviePlayerController(const NSURL& url)
    : m_contentURL(url), m_view(std::make_shared<MPMoviePlayerView>(CGRect(), url)) {}

MPMoviePlayerController::~MPMoviePlayerController() {
    if (m_timer != 0) {
        CCRunLoop::sharedRunLoop()->removeTimer(m_timer);
        forget(this);
    }
}

void MPMoviePlayerController::setPlaybackDuration(double seconds) {
    s_playbackDuration = seconds;
}

double MPMoviePlayerController::playbackDuration() {
    return s_playbackDuration;
}

int MPMoviePlayerController::endAllPlayback() {
    const std::vector<MPMoviePlayerController*> players = playing();
    for (MPMoviePlayerController* player : players)
        player->finish(false);
    return static_cast<int>(players.size());
}

void MPMoviePlayerController::setControlStyle(MPMovieControlStyle style) {
    m_controlStyle = style;
}

void MPMoviePlayerController::prepareToPlay() {
    PlatformCallLog::record("MPMoviePlayerController prepareToPlay");
}

void MPMoviePlayerController::play() {
    PlatformCallLog::record("MPMoviePlayerController play");
    if (m_timer != 0)
        return;
    std::weak_ptr<MPMoviePlayerController> weak = shared_from_this();
    m_timer = CCRunLoop::sharedRunLoop()->addTimer(s_playbackDuration, [weak] {
        if (std::shared_ptr<MPMoviePlayerController> player = weak.lock())
            player->finish(false);
    });
    playing().push_back(this);
}

void MPMoviePlayerController::stop() {
    PlatformCallLog::record("MPMoviePlayerController stop");
    if (m_timer != 0)
        finish(true);
}

void MPMoviePlayerController::finish(bool later) {
    CCRunLoop::sharedRunLoop()->removeTimer(m_timer);
    m_timer = 0;
    forget(this);
    // The notification holds the player while observers let it go.
    NSNotification notification{MPMoviePlayerPlaybackDidFinishNotification, shared_from_this()};
    if (later) {
        CCRunLoop::sharedRunLoop()->post(
            [notification] { NSNotificationCenter::defaultCenter()->postNotification(notification); });
    } else {
        NSNotificationCenter::defaultCenter()->postNotification(notification);
    }
}
