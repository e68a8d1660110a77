#ifndef CC_SPRITE_FRAME_CACHE_H
#define CC_SPRITE_FRAME_CACHE_H

#include <map>
#include <string>

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCSpriteFrame;

// Sprite frames by name, filled from sprite sheets or one frame at a time. Main thread only.
class CCSpriteFrameCache : public CCObject {
public:
    // Created on first use and never destroyed.
    static CCSpriteFrameCache* sharedSpriteFrameCache();

    // Holds a reference to the frame; a frame already under the name is replaced.
    void addSpriteFrame(CCSpriteFrame* frame, const char* name);
    // Every frame of a sprite sheet's property list (read through the search paths; see CCSpriteSheet.h)
    // on its texture, loaded through the texture cache: `textureFileName` when given, else the file the
    // list names beside the list, else the list's name with ".png" in place of its extension. A list
    // that cannot be read or whose texture does not load adds nothing and logs one line.
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName = nullptr);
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
