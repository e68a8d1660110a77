#ifndef ZELVO_TESTS_UPDATE_SUPPORT_H
#define ZELVO_TESTS_UPDATE_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "AssetsTestSupport.h"
#include "UpdateLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenuItem.h"

namespace update_test {

using cocos2d::extension::AssetsManager;
using cocos2d::extension::UpdateLayer;

// An update screen that also writes down what its asset manager tells it.
class ObservedLayer : public UpdateLayer {
public:
    void onError(AssetsManager::ErrorCode code) override;
    void onFileOperation(const char* packageUrl, int operation) override;
    void onCheckUpdate(bool found, int totalBytes) override;

    std::vector<std::string> events;  // "error 3", "file 2", "check 1 1234"
};

// The update screen's world: a 960 x 640 window, a bundle holding the screen's images and a "main.js", the
// Documents folder (also the platform's), a loopback resource server as the resource host, and an empty
// script log.
class UpdateTest : public assets_test::AssetsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeImages();
    // A "main.js" or other script whose only effect is to log `text` to the script log.
    static std::string logScript(const std::string& text);
    // What the script core logged last.
    static std::string scriptLog();

    // As start-up and the scripts' showUpdate make it: a new scene holding a new screen, replacing the
    // running scene on the next frame.
    ObservedLayer* showScreen();
    // Frames until `done` holds; false when it never does.
    bool frameUntil(const std::function<bool()>& done);
    // A tap at the centre of the dialog's confirm button, through the director's touch dispatcher.
    void tapConfirm(UpdateLayer* screen);

    assets_test::ResourceServer server_;
};

inline void expectPoint(const cocos2d::CCPoint& got, float x, float y, const std::string& what) {
    EXPECT_FLOAT_EQ(got.x, x) << what;
    EXPECT_FLOAT_EQ(got.y, y) << what;
}

// The first child of `node` of type T, or null.
template <typename T>
T* childOfType(cocos2d::CCNode* node) {
    for (cocos2d::CCNode* child : node->getChildren()) {
        if (T* found = dynamic_cast<T*>(child))
            return found;
    }
    return nullptr;
}

}  // namespace update_test

#endif
