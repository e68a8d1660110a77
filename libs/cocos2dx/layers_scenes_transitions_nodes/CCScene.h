#ifndef CC_SCENE_H
#define CC_SCENE_H

#include "base_nodes/CCNode.h"

namespace cocos2d {

// The root of what the director shows: as large as the window, anchored at its centre.
class CCScene : public CCNode {
public:
    CCScene();

    static CCScene* create();
    bool init() override;
};

}  // namespace cocos2d

#endif
