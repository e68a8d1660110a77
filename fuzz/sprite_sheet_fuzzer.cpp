// Any text as a sprite sheet's property list: either every frame comes out with a size of 0 or more, or
// the list is refused with a reason and nothing.
#include <string>

#include "FuzzSupport.h"
#include "sprite_nodes/CCSpriteSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0;
    }
    cocos2d::CCSpriteSheet sheet;
    std::string reason;
    if (cocos2d::ccReadSpriteSheet(reinterpret_cast<const char*>(data), size, &sheet, &reason)) {
        FUZZ_CHECK(reason.empty());
        for (const cocos2d::CCSpriteSheetFrame& frame : sheet.frames) {
            FUZZ_CHECK(frame.rect.size.width >= 0 && frame.rect.size.height >= 0);
        }
    } else {
        FUZZ_CHECK(!reason.empty() && sheet.frames.empty() && sheet.textureFileName.empty());
    }
    return 0;
}
