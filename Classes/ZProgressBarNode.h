#ifndef ZELVO_ZPROGRESSBARNODE_H
#define ZELVO_ZPROGRESSBARNODE_H

#include "base_nodes/CCNode.h"

namespace cocos2d {
class CCSprite;
}

// A framed bar, centred on its origin, whose filled length and end light follow a fraction from 0 to 1;
// bar and light blink together for as long as the node runs. Main thread only.
class ZProgressBarNode : public cocos2d::CCNode {
public:
    // Autoreleased, or null when it cannot be built. `width`: the bar's full length in points.
    static ZProgressBarNode* create(int width, float fraction);

    bool init(int width, float fraction);
    // Any value: outside 0 to 1 it is clamped (not a number counts as 0). The fraction is not kept.
    void progress(float fraction);

private:
    int _width = 0;
    cocos2d::CCSprite* _bar = nullptr;  // children of the frame; null when their image is missing
    cocos2d::CCSprite* _light = nullptr;
};

#endif
