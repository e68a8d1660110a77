#ifndef CC_SPRITE_FRAME_H
#define CC_SPRITE_FRAME_H

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCTexture2D;

// A rectangle of a texture, in pixels; the frame holds a reference to the texture. A sprite sheet may
// store a frame turned a quarter turn clockwise (rotated) and trimmed of its transparent border: the
// rectangle keeps the frame's upright size, the offset says how far the trimmed centre lies from the
// untrimmed one, and the original size is the untrimmed size.
class CCSpriteFrame : public CCObject {
public:
    // Autoreleased; null without a texture. The original size is the rectangle's, the offset 0.
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize);

    CCSpriteFrame() = default;
    ~CCSpriteFrame() override;

    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                         const CCSize& originalSize);

    CCTexture2D* getTexture() { return m_pTexture; }
    const CCRect& getRect() const { return m_obRect; }
    bool isRotated() const { return m_bRotated; }
    const CCPoint& getOffset() const { return m_obOffset; }
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }

private:
    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
    bool m_bRotated = false;
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
};

}  // namespace cocos2d

#endif
