#ifndef ZELVO_PLATFORM_MPMOVIEPLAYERCONTROLLER_H
#define ZELVO_PLATFORM_MPMOVIEPLAYERCONTROLLER_H

#include <memory>

#include "NSURL.h"
#include "UIView.h"

// Posted when playback ends, by itself or through stop; the sender is the player.
extern const char* const MPMoviePlayerPlaybackDidFinishNotification;

enum MPMovieControlStyle {
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
};

enum MPMoviePlaybackState {
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
};

// The view a player shows its movie in; it knows the movie's address.
class MPMoviePlayerView : public UIView {
public:
    MPMoviePlayerView(const CGRect& frame, const NSURL& contentURL)
        : UIView(frame), m_contentURL(contentURL) {}
    const char* className() const override { return "MPMoviePlayerView"; }
    const NSURL& contentURL() const { return m_contentURL; }

private:
    NSURL m_contentURL;
};

// The movie player: nothing is decoded or shown. A movie "plays" for the playback duration, a host
// setting, on the run loop's clock (or until the host ends it), then
// MPMoviePlayerPlaybackDidFinishNotification is posted on a turn of the run loop. stop while playing posts it
// too, on a later turn. The notification holds the player. Made with initWithContentURL; main thread only.
class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
public:
    static std::shared_ptr<MPMoviePlayerController> initWithContentURL(const NSURL& url);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    // Seconds every movie plays (default 5); the host sets it before the launch.
    static void setPlaybackDuration(double seconds);
    static double playbackDuration();
    // The host ends every playing movie now, as if it had reached its end; returns how many there were.
    static int endAllPlayback();

    const NSURL& contentURL() const { return m_contentURL; }
    const std::shared_ptr<MPMoviePlayerView>& view() const { return m_view; }

    void setControlStyle(MPMovieControlStyle style);
    MPMovieControlStyle controlStyle() const { return m_controlStyle; }
    void prepareToPlay();
    void play();
    void stop();
    MPMoviePlaybackState playbackState() const {
        return m_timer != 0 ? MPMoviePlaybackStatePlaying : MPMoviePlaybackStateStopped;
    }

private:
    explicit MPMoviePlayerController(const NSURL& url);
    // Ends playback; the notification comes on a later turn when `later`, else now.
    void finish(bool later);

    NSURL m_contentURL;
    std::shared_ptr<MPMoviePlayerView> m_view;
    MPMovieControlStyle m_controlStyle = MPMovieControlStyleEmbedded;
    int m_timer = 0;  // the run loop's timer while playing
};

#endif
