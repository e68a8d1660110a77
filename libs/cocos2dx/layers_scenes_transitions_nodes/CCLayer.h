#ifndef CC_LAYER_H
#define CC_LAYER_H

#include "base_nodes/CCNode.h"

namespace cocos2d {

// A full-window node, anchored at its centre so that scaling a layer keeps it centred on the window.
// Subclasses call CCLayer::init and CCLayer::onEnter from their own.
class CCLayer : public CCNode {
public:
    CCLayer();

    static CCLayer* create();
    bool init() override;
};

}  // namespace cocos2d

#endif
