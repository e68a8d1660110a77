#include "base_nodes/CCNodeRGBA.h"

namespace cocos2d {

CCNodeRGBA* CCNodeRGBA::create() {
    return autoreleaseInitialised(new CCNodeRGBA());
}

}  // namespace cocos2d
