#include "layers_scenes_transitions_nodes/CCLayer.h"

#include "CCDirector.h"

namespace cocos2d {

CCLayer::CCLayer() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Placed by the lower-left corner: at (0, 0) it covers the window.
    ignoreAnchorPointForPosition(true);
}

CCLayer* CCLayer::create() {
    return autoreleaseInitialised(new CCLayer());
}

bool CCLayer::init() {
    if (!CCNode::init())
        return false;
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

}  // namespace cocos2d
