#ifndef CC_SPRITE_FRAME_H
#define CC_SPRITE_FRAME_H

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCTexture2D;

// A rectangle of a texture, in pixels; the frame holds a reference to the texture.
class CCSpriteFrame : public CCObject {
public:
    // Autoreleased; null without a texture.
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);

    CCSpriteFrame() = default;
    ~CCSpriteFrame() override;

    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);

    CCTexture2D* getTexture() { return m_pTexture; }
    const CCRect& getRect() const { return m_obRect; }

private:
    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
};

}  // namespace cocos2d

#endif
