/*
 * Tests the main-thread message pump of ZAssetsManager. Posted messages wait until the next frame,
 * then go to the delegate of the manager that the payload names, in posting order and once each.
 * Destroying a manager drops what it still has queued. Other tests pin how the storage path is
 * normalised, how the resource address is built from the host setting, and what the success
 * message does to the user defaults, the search paths and the temporary package.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "AssetsTestSupport.h"
#include "platform/CCFileUtils.h"
#include "support/user_default/CCUserDefault.h"

using cocos2d::CCFileUtils;
using cocos2d::CCUserDefault;
namespace fs = std::filesystem;

namespace assets_test {
namespace {

typedef AssetsTest AssetsPumpTest;
typedef std::vector<std::string> Lines;

TEST_F(AssetsPumpTest, QueuedMessagesAreHandledOnceInPostingOrderOnTheNextFrame) {
    ZAssetsManager manager(nullptr, storage_.c_str());
    Recorder recorder;
    manager.setDelegate(&recorder);
    // The Network error is recorded as "error 1".
    manager.sendErrorMessage(AssetsManager::Network);
    manager.postMessage(AssetsManager::kMsgProgress, new AssetsManager::ProgressInfo{37, &manager});
    manager.postMessage(AssetsManager::kMsgPackageDownloadStarted,
                        new AssetsManager::FileOperationInfo{&manager, "http://h/kpt/2/package.zip"});
    manager.postMessage(AssetsManager::kMsgPackageDownloaded,
                        new AssetsManager::FileOperationInfo{&manager, "http://h/kpt/2/package.zip"});
    manager.postMessage(AssetsManager::kMsgCheckResult,
                        new AssetsManager::CheckUpdateInfo{true, 1234, &manager});
    EXPECT_TRUE(recorder.events.empty()) << "posting must not call the delegate";

    frame();
    EXPECT_EQ(recorder.events, (Lines{"error 1", "progress 37", "file 1 http://h/kpt/2/package.zip",
                                      "file 2 http://h/kpt/2/package.zip", "check 1 1234"}));
    // The second frame adds nothing, so each message is handled once and the queue is emptied.
    frame();
    EXPECT_EQ(recorder.events.size(), 5u);
}

TEST_F(AssetsPumpTest, MessagesWithoutADelegateOrOfAnUnknownKindHaveNoEffect) {
    Recorder recorder;
    ZAssetsManager listened(nullptr, storage_.c_str());
    listened.setDelegate(&recorder);
    ZAssetsManager unheard(nullptr, storage_.c_str());

    // The payload's manager decides, not the pump that carries the message.
    listened.sendErrorMessage(AssetsManager::Network, &unheard);
    // These payloads name unheard, which has no delegate, so nothing is recorded even though they
    // travel through listened's queue.
    listened.postMessage(AssetsManager::kMsgProgress, new AssetsManager::ProgressInfo{5, &unheard});
    listened.postMessage(AssetsManager::kMsgCheckResult,
                         new AssetsManager::CheckUpdateInfo{true, 1, &unheard});
    unheard.postMessage(AssetsManager::kMsgPackageDownloadStarted,
                        new AssetsManager::FileOperationInfo{&unheard, "u"});
    unheard.postMessage(AssetsManager::kMsgPackageDownloaded,
                        new AssetsManager::FileOperationInfo{&unheard, "u"});
    // A null payload with any of these kinds is dropped without a callback.
    for (int kind : {1, 7, -1})
        listened.postMessage(kind, nullptr);

    frame();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(AssetsPumpTest, DestroyingTheManagerDiscardsWhatIsStillQueued) {
    Recorder recorder;
    ZAssetsManager* manager = new ZAssetsManager(nullptr, storage_.c_str());
    manager->setDelegate(&recorder);
    manager->sendErrorMessage(AssetsManager::Uncompress);
    manager->postMessage(AssetsManager::kMsgProgress, new AssetsManager::ProgressInfo{50, manager});
    // Deleting before any frame means neither queued message is ever delivered.
    delete manager;
    frame();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(AssetsPumpTest, StoragePathEndsInOneSlashUnlessEmpty) {
    const struct {
        const char* given;
        std::string kept;
    } cases[] = {
        {nullptr, ""}, {"", ""}, {"/d/tmpdir", "/d/tmpdir/"}, {"/d/tmpdir/", "/d/tmpdir/"}, {"/", "/"},
    };
    for (const auto& c : cases) {
        // The base class and ZAssetsManager normalise the path the same way.
        EXPECT_EQ(AssetsManager(nullptr, nullptr, c.given).getStoragePath(), c.kept);
        EXPECT_EQ(ZAssetsManager(nullptr, c.given).getStoragePath(), c.kept);
    }
}

TEST_F(AssetsPumpTest, ResourceServerAddressIsBuiltFromTheHostSetting) {
    // An empty host restores the compiled one, which ends in ".invalid" so it never resolves.
    ZAssetsManager::setResourceHost("");  // back to the compiled host
    const std::string compiled = ZAssetsManager::getResourceHost();
    EXPECT_EQ(compiled.substr(compiled.size() - 8), ".invalid");
    EXPECT_EQ(ZAssetsManager::resourceServerAddress(), "http://" + compiled + "/kpt/");
    ZAssetsManager::setResourceHost("127.0.0.1:8080");
    EXPECT_EQ(ZAssetsManager::resourceServerAddress(), "http://127.0.0.1:8080/kpt/");
    ZAssetsManager::setResourceHost("");
    EXPECT_EQ(ZAssetsManager::getResourceHost(), compiled);
}

TEST_F(AssetsPumpTest, SuccessClearsTheVersionKeysPutsStorageFirstAgainAndDeletesThePackage) {
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    // The store lives in the Documents folder of the first test that used it.
    fs::create_directories(fs::path(defaults->getFilePath()).parent_path());
    defaults->setStringForKey("current-version-code", "1.0.3");
    defaults->setStringForKey("downloaded-version-code", "1.0.4");
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    files->setSearchPaths({storage_, bundle_ + "/extra"});
    const std::string package = storage_ + "/" + AssetsManager::kTemporaryPackageName;
    writeFile(package, "PK");

    ZAssetsManager manager(nullptr, storage_.c_str());
    Recorder recorder;
    manager.setDelegate(&recorder);
    Lines pathsSeenBySuccess;
    bool packageSeenBySuccess = true;
    recorder.whenSucceeded = [&] {
        pathsSeenBySuccess = files->getSearchPaths();
        packageSeenBySuccess = fs::exists(package);
    };
    // The payload of the success message is the manager itself.
    manager.postMessage(AssetsManager::kMsgUpdateSucceeded, &manager);
    frame();

    EXPECT_EQ(recorder.events, Lines{"success"});
    const std::string first = storage_ + "/";
    // Storage is put first again even though it already leads, and each path gets its trailing
    // slash, all before onSuccess runs.
    EXPECT_EQ(pathsSeenBySuccess, (Lines{first, first, bundle_ + "/extra/"}));
    EXPECT_FALSE(packageSeenBySuccess);
    // Reading the file back shows that both keys were written to disk as empty strings, not just
    // changed in memory.
    CCUserDefault stored(defaults->getFilePath());
    EXPECT_EQ(stored.getStringForKey("current-version-code", "unset"), "");
    EXPECT_EQ(stored.getStringForKey("downloaded-version-code", "unset"), "");

    // Without a delegate the folder still goes first once more.
    ZAssetsManager unheard(nullptr, storage_.c_str());
    unheard.postMessage(AssetsManager::kMsgUpdateSucceeded, &unheard);
    frame();
    // A third copy of the storage path goes in front, while the recorder gets no new event.
    EXPECT_EQ(files->getSearchPaths(), (Lines{first, first, first, bundle_ + "/extra/"}));
    EXPECT_EQ(recorder.events.size(), 1u);
}

}  // namespace
}  // namespace assets_test
