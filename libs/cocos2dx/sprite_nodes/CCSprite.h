#ifndef CC_SPRITE_H
#define CC_SPRITE_H

#include "base_nodes/CCNodeRGBA.h"

namespace cocos2d {

class CCSpriteFrame;
class CCTexture2D;

// A rectangle of a texture shown as a node, anchored at its centre; its content size is the
// rectangle's size (a sprite-sheet frame's untrimmed size). The sprite holds a reference to its texture.
// Opacity and colour come from CCNodeRGBA, so fades work on it.
class CCSprite : public CCNodeRGBA {
public:
    // Constructed, not yet initialised: follow with one of the init functions.
    CCSprite();
    ~CCSprite() override;

    // The factories give an autoreleased sprite, or null: for a file that the texture cache cannot load,
    // for a null texture, for a name that the sprite-frame cache lacks.
    static CCSprite* create(const char* file);
    static CCSprite* createWithTexture(CCTexture2D* texture);
    static CCSprite* createWithSpriteFrameName(const char* frameName);

    // No texture, size 0 x 0.
    bool init() override;
    // The whole texture; an empty 0 x 0 texture gives a 0 x 0 sprite. A null texture fails.
    bool initWithTexture(CCTexture2D* texture);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithSpriteFrame(CCSpriteFrame* frame);

    CCTexture2D* getTexture() const { return m_pTexture; }
    const CCRect& getTextureRect() const { return m_obRect; }
    // The rectangle lies in the texture a quarter turn clockwise (a rotated sprite-sheet frame).
    bool isTextureRectRotated() const { return m_bRectRotated; }

private:
    void setTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCSize& size);

    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
    bool m_bRectRotated = false;
};

}  // namespace cocos2d

#endif
