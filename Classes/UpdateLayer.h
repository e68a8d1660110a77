#ifndef ZELVO_UPDATELAYER_H
#define ZELVO_UPDATELAYER_H

#include <functional>
#include <string>
#include <vector>

#include "ZDialog.h"
#include "assets-manager/AssetsManager.h"
#include "include/CCPlatformMacros.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace cocos2d {
class CCLabelTTF;
class CCScene;
}
class ZAssetsManager;
class ZProgressBarNode;

NS_CC_EXT_BEGIN

// Hands the device's back and menu keys to the game's scripts ("onBack()", "onMenu()").
class MyKeypadDelegate : public CCKeypadDelegate, public CCObject {
public:
    void keyBackClicked() override;
    void keyMenuClicked() override;
    ~MyKeypadDelegate() override = default;
};

// The first screen of every run: brings the resources up to the newest version on the resource server,
// asking once before it downloads, then hands over to the game's scripts. Built with `new` (the
// constructor builds the screen), added to a scene and released. Main thread only.
class UpdateLayer : public CCLayer, public AssetsManagerDelegateProtocol, public ZDialogDelegateProtocol {
public:
    enum {
        kUpdateStateCheck = 0,
        kUpdateStateAsk,
        kUpdateStateDownload,
        kUpdateStateEnter,
    };

    UpdateLayer();
    // A new scene that holds a new screen; autoreleased.
    static CCScene* scene();
    // Deletes the shared asset manager, waiting for its worker, when this screen is its delegate.
    ~UpdateLayer() override;

    bool init() override;
    void onEnter() override;

    void onSure() override;
    void onError(AssetsManager::ErrorCode code) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    void onFileOperation(const char* packageUrl, int operation) override;
    void onCheckUpdate(bool found, int totalBytes) override;

    // The storage folder: the writable folder's "tmpdir", where packages unpack and which the screen puts
    // first in the search paths.
    static std::string storagePath();
    // The storage folder, made when missing.
    void createDownloadedDir();
    void enterState(int state);
    // From the update screen into the game: a fresh script engine, the analytics session, then the
    // game's core script. `sender` is not used.
    void enter(CCObject* sender);
    // The game's core script: the bundle's "core.zelvo" (read through the search paths, unscrambled),
    // otherwise "main.js". Only one of them runs.
    static void runGameScript();

    // For a host without a screen: the texts a player would read, top to bottom (the line of text while it
    // is visible, then the dialog's title and message while it is shown).
    std::vector<std::string> visibleTexts() const;
    // Called with visibleTexts() of a screen each time they change. Null: nobody is told.
    typedef std::function<void(const std::vector<std::string>& texts)> TextsObserver;
    static void setTextsObserver(TextsObserver observer);

private:
    // The shared manager, made with this screen as its delegate when there is none.
    ZAssetsManager* assetsManager();
    std::string askMessage() const;
    // Tells the observer when the visible texts differ from the ones it was told last.
    void textsMayHaveChanged();

    ZProgressBarNode* _progressBar = nullptr;
    ZDialog* _dialog = nullptr;
    CCLabelTTF* _label = nullptr;
    float _downloadSize = 0;  // megabytes
    std::string _storagePath;
    MyKeypadDelegate* _keypadDelegate = nullptr;
    std::vector<std::string> _toldTexts;
};

NS_CC_EXT_END

#endif
