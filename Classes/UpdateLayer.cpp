#include "UpdateLayer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "CCDirector.h"
#include "ScriptingCore.h"
#include "UpdateImages.h"
#include "XorData.h"
#include "ZAssetsManager.h"
#include "ZProgressBarNode.h"
#include "ZStats.h"
#include "assets-manager/ArchiveUnpacker.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "sprite_nodes/CCSprite.h"

NS_CC_EXT_BEGIN

namespace {

const char* const kCheckingText = "正在检查资源版本...";
const char* const kAskTitle = "发现新资源啦";
const char* const kAskFormat = "约有%.1fM数据需要下载，是否继续?";
const char* const kProgressFormat = "下载%d%%...";
const char* const kNetworkErrorText = "更新失败，请检查网络设置！";

const char* const kAnalyticsKey = "K7DQ2WZ9M4XA1TB6RN3V";
const char* const kCoreScriptKey = "QW_84kPa";

// Shared by every screen that exists later; the screen it reports to deletes it when it goes.
ZAssetsManager* gAssetsManager = nullptr;

UpdateLayer::TextsObserver& textsObserver() {
    static UpdateLayer::TextsObserver observer;
    return observer;
}

}  // namespace

void MyKeypadDelegate::keyBackClicked() {
    CCLog("MyKeypadDelegate::keyBackClicked");
    ScriptingCore::getInstance()->evalString("onBack()");
}

void MyKeypadDelegate::keyMenuClicked() {
    CCLog("MyKeypadDelegate::keyMenuClicked");
    ScriptingCore::getInstance()->evalString("onMenu()");
}

UpdateLayer::UpdateLayer() {
    init();
}

CCScene* UpdateLayer::scene() {
    CCScene* scene = CCScene::create();
    UpdateLayer* layer = new UpdateLayer();
    scene->addChild(layer);
    layer->release();
    return scene;
}

UpdateLayer::~UpdateLayer() {
    // Only its own: a screen replaced before it entered dies after the next screen has made its manager.
    if (gAssetsManager != nullptr && gAssetsManager->getDelegate() == this) {
        delete gAssetsManager;
        gAssetsManager = nullptr;
    }
}

bool UpdateLayer::init() {
    CCLayer::init();
    createDownloadedDir();

    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::vector<std::string> searchPaths = files->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), _storagePath);
    files->setSearchPaths(searchPaths);
    ZAssetsManager::logToFile("Search path:");
    for (const std::string& path : files->getSearchPaths())
        ZAssetsManager::logToFile("  %s", path.c_str());

    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    const float w = size.width;
    const float h = size.height;
    CCSprite* background = CCSprite::create(UpdateImages::kBackground);
    if (background != nullptr) {
        background->setPosition(ccp(w / 2, h / 2));
        addChild(background);
    }

    _label = CCLabelTTF::create("", "Arial", 20);
    _label->setPosition(ccp(w / 2, h / 4 + 50));
    _label->enableStroke(ccc3(255, 255, 255), 2, true);
    _label->setVisible(false);
    addChild(_label);

    _progressBar = ZProgressBarNode::create(200, 0);
    _progressBar->setPosition(ccp(w / 2, h / 4));
    _progressBar->setAnchorPoint(ccp(0.5f, 0.5f));
    _progressBar->setVisible(false);
    addChild(_progressBar);

    // The game is laid out for a window 640 points high.
    setScale(static_cast<float>(static_cast<double>(h) * 0.0015625));

    // Never removed: every screen adds one more for the rest of the run.
    _keypadDelegate = new MyKeypadDelegate();
    CCDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(_keypadDelegate);
    return true;
}

std::string UpdateLayer::storagePath() {
    return CCFileUtils::sharedFileUtils()->getWritablePath() + "tmpdir";
}

void UpdateLayer::createDownloadedDir() {
    _storagePath = storagePath();
    DIR* folder = opendir(_storagePath.c_str());
    if (folder == nullptr) {
        // A failure shows later, when the download cannot create its file.
        mkdir(_storagePath.c_str(), 0777);
        return;
    }
    closedir(folder);
    // What a killed run left: an unpacking half done, undone before this screen reads its images from
    // the folder, and its package, which nothing but a running update reads.
    recoverInterruptedUnpack(_storagePath + "/");
    if (gAssetsManager == nullptr)
        AssetsManager::removeTemporaryPackage(_storagePath);
}

void UpdateLayer::onEnter() {
    CCLayer::onEnter();
    enterState(kUpdateStateCheck);
}

ZAssetsManager* UpdateLayer::assetsManager() {
    if (gAssetsManager == nullptr) {
        gAssetsManager =
            new ZAssetsManager(ZAssetsManager::resourceServerAddress().c_str(), _storagePath.c_str());
        gAssetsManager->setDelegate(this);
        gAssetsManager->setConnectionTimeout(3);
    }
    return gAssetsManager;
}

void UpdateLayer::enterState(int state) {
    switch (state) {
        case kUpdateStateCheck:
            _label->setString(kCheckingText);
            _label->setVisible(true);
            textsMayHaveChanged();
            assetsManager()->checkUpdate();
            break;
        case kUpdateStateAsk: {
            _label->setVisible(false);
            const CCSize size = CCDirector::sharedDirector()->getWinSize();
            _dialog = ZDialog::create(kAskTitle, askMessage().c_str(), 24);
            if (_dialog != nullptr) {
                _dialog->setPosition(ccp(size.width / 2, size.height / 2));
                _dialog->setDelegate(this);
                addChild(_dialog);
            }
            textsMayHaveChanged();
            break;
        }
        case kUpdateStateDownload:
            if (_dialog != nullptr) {
                _dialog->removeFromParentAndCleanup(true);
                _dialog = nullptr;
            }
            _progressBar->setVisible(true);
            _label->setVisible(true);
            textsMayHaveChanged();
            assetsManager()->update();
            break;
        case kUpdateStateEnter:
            enter(this);
            break;
        default:
            CCLog("enter wrong state");
            break;
    }
}

void UpdateLayer::onCheckUpdate(bool found, int totalBytes) {
    if (!found) {
        enter(this);
        return;
    }
    _downloadSize = std::max(0.1f, static_cast<float>(totalBytes) / 1048576.0f);
    enterState(kUpdateStateAsk);
}

void UpdateLayer::onSure() {
    enterState(kUpdateStateDownload);
}

void UpdateLayer::onProgress(int percent) {
    char text[64];
    snprintf(text, sizeof text, kProgressFormat, percent);
    _label->setString(text);
    _progressBar->progress(percent * 0.01f);
    textsMayHaveChanged();
}

void UpdateLayer::onError(AssetsManager::ErrorCode code) {
    // A package that cannot be stored or unpacked ends the update as surely as a lost connection; the
    // player must be told, or the screen would stand at its last percentage for good.
    if (code == AssetsManager::NoNewVersion)
        return;
    _label->setString(kNetworkErrorText);
    textsMayHaveChanged();
}

void UpdateLayer::onSuccess() {
    enter(this);
}

void UpdateLayer::onFileOperation(const char*, int) {}

void UpdateLayer::enter(CCObject*) {
    ScriptingCore* core = ScriptingCore::getInstance();
    CCScriptEngineManager* engines = CCScriptEngineManager::sharedManager();
    if (engines->getScriptEngine() != core)
        engines->setScriptEngine(core);
    core->reset();
    ZStats::startSession(kAnalyticsKey);
    ZStats::logEvent("[ios KY]");
    // Whether the update ran, failed or found nothing, this is what the game starts on.
    const std::string version = ZAssetsManager::localVersion();
    CCLog("Entering the game with resource version %s", version.empty() ? "(none)" : version.c_str());
    runGameScript();
}

void UpdateLayer::runGameScript() {
    ScriptingCore* core = ScriptingCore::getInstance();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // The bundle decides whether there is a core script; the copy read may come from "tmpdir".
    if (files->isFileExist("core.zelvo")) {
        CCLog("Load core.zelvo");
        unsigned long size = 0;
        unsigned char* data = files->getFileData("core.zelvo", "rb", &size);
        // An empty or unreadable core script counts as none.
        if (data != nullptr && size > 0 && size <= INT_MAX) {
            char* text = reinterpret_cast<char*>(data);
            xorDataForJsCore(text, kCoreScriptKey, static_cast<int>(size), 8);
            core->evalString(text);
            delete[] data;
            return;
        }
        delete[] data;
    }
    CCLog("Load main.js");
    core->runScript("main.js");
}

std::string UpdateLayer::askMessage() const {
    char text[128];
    snprintf(text, sizeof text, kAskFormat, static_cast<double>(_downloadSize));
    return text;
}

std::vector<std::string> UpdateLayer::visibleTexts() const {
    std::vector<std::string> texts;
    if (_label->isVisible())
        texts.push_back(_label->getString());
    if (_dialog != nullptr) {
        texts.push_back(kAskTitle);
        texts.push_back(askMessage());
    }
    return texts;
}

void UpdateLayer::setTextsObserver(TextsObserver observer) {
    textsObserver() = std::move(observer);
}

void UpdateLayer::textsMayHaveChanged() {
    std::vector<std::string> texts = visibleTexts();
    if (texts == _toldTexts)
        return;
    _toldTexts = std::move(texts);
    if (textsObserver())
        textsObserver()(_toldTexts);
}

NS_CC_EXT_END
