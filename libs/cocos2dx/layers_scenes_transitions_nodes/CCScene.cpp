#include "layers_scenes_transitions_nodes/CCScene.h"

#include "CCDirector.h"

namespace cocos2d {

CCScene::CCScene() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Placed by the lower-left corner: at (0, 0) it covers the window.
    ignoreAnchorPointForPosition(true);
}

CCScene* CCScene::create() {
    return autoreleaseInitialised(new CCScene());
}

bool CCScene::init() {
    if (!CCNode::init())
        return false;
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

}  // namespace cocos2d
