/*
 * Supplies the fixtures for update-screen tests: ObservedLayer records each error, file operation
 * and update check as a short string in `events` and then passes it on to UpdateLayer, while
 * UpdateTest builds and removes the world the header describes. SetUp attaches and sizes the GL
 * view before AssetsTest::SetUp runs. It then points the platform and the asset manager at the
 * test's Documents folder and server, and writes the bundle. Tests call showScreen to put up a
 * screen, drive it with frame or frameUntil, and press its dialog with tapConfirm.
 */
#include "UpdateTestSupport.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "CCDirector.h"
#include "ImageFixtures.h"
#include "NSSearchPath.h"
#include "ScriptingCore.h"
#include "ZDialog.h"
#include "menu_nodes/CCMenu.h"
#include "platform/CCEGLView.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;

namespace update_test {

void ObservedLayer::onError(AssetsManager::ErrorCode code) {
    // std::to_string on the error code gives its numeric value, so the entry reads like "error 3".
    events.push_back("error " + std::to_string(code));
    UpdateLayer::onError(code);
}

void ObservedLayer::onFileOperation(const char* packageUrl, int operation) {
    events.push_back("file " + std::to_string(operation));
    UpdateLayer::onFileOperation(packageUrl, operation);
}

void ObservedLayer::onCheckUpdate(bool found, int totalBytes) {
    // `found` prints as 0 or 1, so a found update of 1234 bytes records "check 1 1234".
    events.push_back("check " + std::to_string(found) + " " + std::to_string(totalBytes));
    UpdateLayer::onCheckUpdate(found, totalBytes);
}

void UpdateTest::SetUp() {
    CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
    CCEGLView::sharedOpenGLView()->setFrameSize(960, 640);
    AssetsTest::SetUp();
    // File names are appended straight onto documents_ elsewhere, so it ends in a separator;
    // dropping the last character passes the folder path without it.
    NSSetDocumentDirectory(documents_.substr(0, documents_.size() - 1));
    ZAssetsManager::setResourceHost(server_.host());
    writeImages();
    writeFile(bundle_ + "/main.js", logScript("bundle main.js"));
    // Logging an empty string leaves scriptLog() empty, so a test's first check sees only what its
    // own scripts log.
    ScriptingCore::log("%s", "");
}

void UpdateTest::TearDown() {
    AssetsTest::TearDown();
    // Drops textures loaded from this test's bundle so the next test loads its own files instead
    // of reusing cached ones.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    UpdateLayer::setTextsObserver(nullptr);
    ZAssetsManager::setResourceHost("");
}

void UpdateTest::writeImages() {
    const struct {
        const char* name;
        int width;
        int height;
    } images[] = {
        {"res/ui/ui_message_bg.png", 624, 400},
        {"res/ui/ui_sure_text.png", 60, 24},
        {"res/ui/shop/ui_shop_unselectpack_btn.png", 200, 80},
        {"res/ui/shop/ui_shop_selectpack_btn.png", 200, 80},
        {"res/ui_loading_frame.png", 187, 43},
        {"res/ui_loading_frame_bar.png", 1, 19},
        {"res/ui_loading_frame_light.png", 8, 27},
    };
    // create_directories also makes res and res/ui, which every other image path lies under.
    std::filesystem::create_directories(bundle_ + "/res/ui/shop");
    for (const auto& image : images) {
        writeFile(
            bundle_ + "/" + image.name,
            fixtures::encodePng(image.width, image.height, fixtures::pattern(image.width, image.height)));
    }
    // The loader image is the only JPEG; every other image is a PNG of the listed size.
    writeFile(bundle_ + "/res/loader.jpg", fixtures::encodeJpeg(96, 64, fixtures::pattern(96, 64)));
}

std::string UpdateTest::logScript(const std::string& text) {
    // `text` is inserted unescaped, so it must not contain a single quote or a backslash.
    return "cc.log('" + text + "');\n";
}

std::string UpdateTest::scriptLog() {
    return ScriptingCore::getLastReport();
}

ObservedLayer* UpdateTest::showScreen() {
    CCScene* scene = CCScene::create();
    // `new` gives the layer one reference and addChild retains it; release then leaves the scene
    // as its sole owner, so the returned pointer is valid only while the scene holds it.
    ObservedLayer* screen = new ObservedLayer();
    scene->addChild(screen);
    screen->release();
    CCDirector::sharedDirector()->replaceScene(scene);
    return screen;
}

bool UpdateTest::frameUntil(const std::function<bool()>& done) {
    // Allows up to 20000 frames with a 1 ms sleep after each, so background work gets at least
    // about 20 seconds; `done` is checked once more after the last frame.
    for (int i = 0; i < 20000; ++i) {
        if (done())
            return true;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void UpdateTest::tapConfirm(UpdateLayer* screen) {
    ZDialog* dialog = childOfType<ZDialog>(screen);
    // ASSERT_NE only returns from this void helper on failure, so the calling test goes on unless
    // it checks for a fatal failure.
    ASSERT_NE(dialog, nullptr);
    CCMenu* menu = childOfType<CCMenu>(dialog);
    ASSERT_NE(menu, nullptr);
    CCMenuItem* button = childOfType<CCMenuItem>(menu);
    ASSERT_NE(button, nullptr);
    // The button's position is in the menu's space; converting it through the menu gives the world
    // point the dispatcher hit-tests.
    CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(
        menu->convertToWorldSpace(button->getPosition()));
}

}  // namespace update_test
