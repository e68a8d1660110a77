#ifndef CC_SPRITE_SHEET_H
#define CC_SPRITE_SHEET_H

#include <cstddef>
#include <string>
#include <vector>

#include "cocoa/CCGeometry.h"

namespace cocos2d {

// One frame of a sprite sheet, as CCSpriteFrame keeps it.
struct CCSpriteSheetFrame {
    std::string name;
    CCRect rect;
    bool rotated = false;
    CCPoint offset;
    CCSize originalSize;
};

// The contents of a sprite sheet's property list.
struct CCSpriteSheet {
    std::vector<CCSpriteSheetFrame> frames;  // an alias is one more frame under its own name
    std::string textureFileName;             // as the list names it; empty when it names none
};

// Reads the property-list text of a sprite sheet: a dictionary whose "frames" dictionary maps each
// frame's name to its description in the format that "metadata"/"format" gives (0 when there is no
// metadata): 0 numbers x, y, width, height, offsetX, offsetY, originalWidth, originalHeight; 1 and 2
// the texts "{{x,y},{w,h}}" frame, "{x,y}" offset and "{w,h}" sourceSize, 2 also rotated; 3 textureRect,
// textureRotated, spriteOffset, spriteSize, spriteSourceSize and aliases. False, with the reason and
// nothing in `sheet`, for anything else.
bool ccReadSpriteSheet(const char* text, size_t length, CCSpriteSheet* sheet, std::string* reason);

}  // namespace cocos2d

#endif
