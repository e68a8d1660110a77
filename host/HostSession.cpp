#include "HostSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "HostFolders.h"
#include "ScriptingCore.h"
#include "ServerHosts.h"
#include "StopAtOnce.h"
#include "UpdateImages.h"
#include "UpdateLayer.h"
#include "UIKit.h"
#include "ZAssetsManager.h"
#include "assets-manager/ArchiveUnpacker.h"
#include "platform/CCEGLView.h"
#include "platform/CCImage.h"
#include "platform/CCRunLoop.h"
#include "PlatformProcess.h"
#include "platform/linux/CCFileUtilsIOS.h"

using namespace cocos2d;
using cocos2d::extension::recoverInterruptedUnpack;
using cocos2d::extension::UpdateLayer;

namespace {

// The scheduler's way into the host: a per-frame update.
class FrameHook : public CCObject {
public:
    explicit FrameHook(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}
    void update(float) override { m_onFrame(); }

private:
    std::function<void()> m_onFrame;
};

void complain(const std::string& text) {
    const std::string line = "zelvo: " + text + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}

bool isFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the update screen finds the image: plain in the storage folder or the bundle, as the search paths
// resolve it, or scrambled in the bundle, the one place where a scrambled image is looked for.
bool updateImageFound(const char* image, const std::string& storage, const std::string& bundle) {
    return CCFileUtils::sharedFileUtils()->fullPathInFolders(image, {storage})[0] == '/' ||
           isFile(bundle + "/" + CCImage::scrambledFileName(image));
}

// Without them the engine goes on, with a failed image line each; the one line here says what follows.
// Without a dialog to show (no local version, or no resource server to ask) only the images of the screen
// itself count.
void noteLackingUpdateImages(const std::string& bundle, const std::string& storage, bool withDialog) {
    const char* const* first =
        withDialog ? std::begin(UpdateImages::kAll) : std::begin(UpdateImages::kScreen);
    const char* const* last = withDialog ? std::end(UpdateImages::kAll) : std::end(UpdateImages::kScreen);
    std::string lacking;
    bool buttonLacking = false;
    for (const char* const* image = first; image != last; ++image) {
        if (updateImageFound(*image, storage, bundle))
            continue;
        lacking += (lacking.empty() ? "" : ", ") + std::string(*image);
        buttonLacking = buttonLacking || strcmp(*image, UpdateImages::kButton) == 0;
    }
    if (lacking.empty())
        return;
    complain("the bundle folder \"" + bundle + "\" lacks images of the update screen: " + lacking +
             (buttonLacking ? "; without its button's image the update dialog cannot then be confirmed"
                            : "; the update screen shows without them"));
}

}  // namespace

HostSession::HostSession(int argc, const char* const* argv) : m_started(std::chrono::steady_clock::now()) {
    m_ready = prepare(argc, argv);
}

HostSession::~HostSession() {
    CCRunLoop::sharedRunLoop()->setFailureHandler(nullptr);
    m_control.close();
    if (m_frameHook != nullptr) {
        CCDirector::sharedDirector()->setAfterFrame(nullptr);
        CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(m_frameHook);
        m_frameHook->release();
    }
    if (m_exitTimer != 0)
        CCRunLoop::sharedRunLoop()->removeTimer(m_exitTimer);
}

bool HostSession::prepare(int argc, const char* const* argv) {
    m_exitStatus = 1;
    if (!PlatformSetUpProcess())
        return false;

    std::string error;
    switch (parseHostSettings(
        argc, argv, [](const char* name) { return getenv(name); }, &m_settings, &error)) {
        case HostSettingsResult::kHelp:
            fputs(hostUsage().c_str(), stdout);
            m_exitStatus = 0;
            return false;
        case HostSettingsResult::kError:
            complain(error);
            m_exitStatus = 2;
            return false;
        case HostSettingsResult::kRun:
            break;
    }

    const std::string bundle = existingFolder(m_settings.bundle);
    if (bundle.empty()) {
        complain("cannot use \"" + m_settings.bundle + "\" as the bundle folder: " + strerror(errno));
        return false;
    }
    const std::string documents = prepareDocumentsFolder(m_settings.documents, &error);
    if (documents.empty()) {
        complain("cannot use \"" + m_settings.documents + "\" as the Documents folder: " + error);
        return false;
    }
    if (!m_settings.control.empty() && !m_control.open(m_settings.control, &error)) {
        complain(error);
        return false;
    }

    CCFileUtilsIOS* files = static_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
    files->setBundleRoot(bundle);
    files->setDocumentsPath(documents);

    // Notes only: a package may still bring the game's script. They tell what the update screen will find,
    // so an unpacking that a killed run left is undone first, as the screen would undo it.
    if (!isFile(bundle + "/main.js") && !isFile(bundle + "/core.zelvo"))
        complain(
            "the bundle folder \"" + bundle +
            "\" holds no main.js: unless a package brings one, the game has no script to run (see --bundle)");
    const std::string storage = UpdateLayer::storagePath() + "/";
    recoverInterruptedUnpack(storage);
    const bool withVersion = !ZAssetsManager::localVersionIn({storage}).empty();
    noteLackingUpdateImages(bundle, storage, withVersion && !m_settings.resourceHost.empty());
    if (withVersion && m_settings.resourceHost.empty())
        complain("no --resource-host given: the default " + ZAssetsManager::getResourceHost() +
                 " never resolves, so the update check will fail");

    NSSetDocumentDirectory(documents);
    ZAssetsManager::setResourceHost(m_settings.resourceHost);
    ServerHosts::setCodeUploadHost(m_settings.uploadHost);
    ServerHosts::setLoginHost(m_settings.loginHost);
    ChannelAccountService::setLoginToken(m_settings.loginToken);
    MPMoviePlayerController::setPlaybackDuration(m_settings.movieSeconds);
    NSBundle::mainBundle()->setBundlePath(bundle);
    NSBundle::mainBundle()->setBundleIdentifier(m_settings.bundleId);
    NSBundle::mainBundle()->setInfoDictionaryValue("CFBundleVersion", m_settings.bundleVersion);
    UIDevice::currentDevice()->setSystemVersion(m_settings.systemVersion);
    ChannelUpdateChecker::setAnswer(m_settings.updateAnswer);
    CCRunLoop::sharedRunLoop()->setClockMode(m_settings.clock);
    const CGSize pixels = UIScreen::mainScreen()->pixelSize(UIInterfaceOrientationLandscapeRight);
    CCEGLView::sharedOpenGLView()->setFrameSize(pixels.width, pixels.height);
    m_screen.listenToUpdateScreens();
    m_screen.showMessageBoxes();
    CCRunLoop::sharedRunLoop()->setFailureHandler([this](const char* why) {
        m_screen.endLine();
        stopAtOnce(why);
    });

    // Also the launch's own script may hold the main thread.
    if (m_settings.exitAfterSeconds > 0 || !m_settings.control.empty())
        m_dueStop.start(m_settings.exitAfterSeconds > 0
                            ? m_started + std::chrono::duration_cast<DueStop::Clock::duration>(
                                              std::chrono::duration<double>(m_settings.exitAfterSeconds))
                            : DueStop::Clock::time_point::max());

    // UIApplicationMain queues the launch after this task, so the task's own post runs after the launch.
    CCRunLoop::sharedRunLoop()->post(
        [this] { CCRunLoop::sharedRunLoop()->post([this] { startServices(); }); });
    m_exitStatus = 0;
    return true;
}

bool HostSession::scriptContextMade() {
    // The launch and every reset of the script engine make its context; without one no script runs.
    if (ScriptingCore::getInstance()->getGlobalContext() != nullptr)
        return true;
    stop("the script engine cannot create its context", 1);
    return false;
}

void HostSession::startServices() {
    if (!scriptContextMade())
        return;
    m_frameHook = new FrameHook([this] { everyFrame(); });
    // Last in the tick: it reads what the frame's updates changed.
    CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(m_frameHook, INT_MAX, false);
    // A paused director's frames count too, though its scheduler does not tick.
    CCDirector::sharedDirector()->setAfterFrame([this] { afterFrame(); });
    if (m_settings.exitAfterSeconds > 0) {
        m_exitTimer = CCRunLoop::sharedRunLoop()->addTimer(0.05, [this] {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_started;
            if (elapsed.count() >= m_settings.exitAfterSeconds)
                stop("--exit-after", 0);
        });
    }
    m_control.start();
}

void HostSession::everyFrame() {
    if (!scriptContextMade())
        return;
    m_screen.refresh();
}

void HostSession::afterFrame() {
    if (m_settings.exitAfterFrames > 0 &&
        CCDirector::sharedDirector()->getTotalFrames() >= m_settings.exitAfterFrames)
        stop("--exit-after-frames", 0);
}

void HostSession::stop(const char* why, int status) {
    if (m_stopping)
        return;
    m_stopping = true;
    m_dueStop.begun();
    m_exitStatus = status;
    m_screen.close();
    complain(std::string("stopping (") + why + ")");
    UIApplication::sharedApplication()->terminate();
}
