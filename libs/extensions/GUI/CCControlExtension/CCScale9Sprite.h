#ifndef CC_EXT_SCALE9_SPRITE_H
#define CC_EXT_SCALE9_SPRITE_H

#include "base_nodes/CCNodeRGBA.h"
#include "include/CCPlatformMacros.h"

namespace cocos2d {
class CCTexture2D;
}

NS_CC_EXT_BEGIN

// A nine-slice image: a rectangle of an image whose cap insets mark the centre part; the corners keep
// their size while the edges and the centre stretch to the node's size, its preferred size. The slices
// are not drawn here: the node keeps the texture (retained), the rectangle, the insets and the size.
// Anchored at its centre.
class CCScale9Sprite : public CCNodeRGBA {
public:
    CCScale9Sprite();
    ~CCScale9Sprite() override;

    // Autoreleased, or null when the image does not load. `rect` is the part of the image used, in
    // pixels (a 0 x 0 rectangle: the whole image); `capInsets` the centre part, within `rect`. The size
    // starts as the rectangle's.
    static CCScale9Sprite* create(const char* file, CCRect rect, CCRect capInsets);
    // The whole image, no insets.
    static CCScale9Sprite* create(const char* file);

    bool initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets);

    // The size the slices are laid out to: the content size.
    void setPreferredSize(const CCSize& size) { setContentSize(size); }
    const CCSize& getPreferredSize() const { return getContentSize(); }
    // The size of the image rectangle.
    const CCSize& getOriginalSize() const { return m_obRect.size; }
    const CCRect& getCapInsets() const { return m_obCapInsets; }
    CCTexture2D* getTexture() const { return m_pTexture; }

private:
    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
    CCRect m_obCapInsets;
};

NS_CC_EXT_END

#endif
