#ifndef CC_SPRITE_H
#define CC_SPRITE_H

#include "base_nodes/CCNodeRGBA.h"

namespace cocos2d {

class CCSpriteFrame;
class CCTexture2D;

// A rectangle of a texture shown as a node, anchored at its centre; its content size is the
// rectangle's size. The sprite holds a reference to its texture. Opacity and colour come from
// CCNodeRGBA, so fades work on it.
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

private:
    void setTexture(CCTexture2D* texture, const CCRect& rect);

    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
};

}  // namespace cocos2d

#endif
