#ifndef CC_SPRITE_FRAME_CACHE_H
#define CC_SPRITE_FRAME_CACHE_H

#include <map>
#include <string>

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCSpriteFrame;

// Sprite frames by name, filled by the scripts. Main thread only.
class CCSpriteFrameCache : public CCObject {
public:
    // Created on first use and never destroyed.
    static CCSpriteFrameCache* sharedSpriteFrameCache();

    // Holds a reference to the frame; a frame already under the name is replaced.
    void addSpriteFrame(CCSpriteFrame* frame, const char* name);
    // Null when no frame has that name.
    CCSpriteFrame* spriteFrameByName(const char* name);
    void removeSpriteFrames();

private:
    CCSpriteFrameCache() = default;
    ~CCSpriteFrameCache() override;

    std::map<std::string, CCSpriteFrame*> m_frames;  // each holds a reference
};

}  // namespace cocos2d

#endif
