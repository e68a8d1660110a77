#ifndef ZELVO_PLATFORM_CHANNELUPDATECHECKER_H
#define ZELVO_PLATFORM_CHANNELUPDATECHECKER_H

#include <memory>
#include <string>

// Called on the main thread with the checker's answer.
class ChannelUpdateCheckerDelegate {
public:
    virtual ~ChannelUpdateCheckerDelegate() = default;
    // YES: the installed version is the newest; NO: a newer version exists.
    virtual void checkResult(bool isLatest) = 0;
    virtual void happenError(const std::string& error) = 0;
};

// What the checker answers; a host setting made before the launch.
struct ChannelUpdateAnswer {
    enum Kind { kLatest, kNewer, kError };
    Kind kind = kLatest;
    std::string error;  // the text of happenError, for kError
};

// The distribution channel's update checker. Nothing is fetched: check answers what the setting says
// (latest: checkResult(YES), newer: checkResult(NO), error: happenError(text)) on a later turn of the run
// loop, never inside the call, so an answer cannot reach the delegate during the launch that asked.
// The delegate is not owned and must outlive the checker; a checker destroyed before its answer is
// delivered gives none. Main thread only.
class ChannelUpdateChecker {
public:
    ChannelUpdateChecker();
    ChannelUpdateChecker(const ChannelUpdateChecker&) = delete;
    ChannelUpdateChecker& operator=(const ChannelUpdateChecker&) = delete;

    static void setAnswer(const ChannelUpdateAnswer& answer);
    static const ChannelUpdateAnswer& answer();

    void setDelegate(ChannelUpdateCheckerDelegate* delegate);
    // Kept for fidelity; with nothing fetched there is nothing to time out.
    void setTimeout(double seconds);
    double timeout() const { return m_timeout; }
    void check(const std::string& bundleIdentifier, const std::string& version);
    // Asks for the newer version to be installed: recorded and logged, nothing more on this platform.
    void install();
    bool installRequested() const { return m_installRequested; }

private:
    void deliver(const ChannelUpdateAnswer& answer);

    ChannelUpdateCheckerDelegate* m_delegate = nullptr;
    double m_timeout = 0;
    bool m_installRequested = false;
    // The posted answer holds the checker weakly.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();
};

#endif
