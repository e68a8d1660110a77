#include "GUI/CCControlExtension/CCScale9Sprite.h"

#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_EXT_BEGIN

CCScale9Sprite::CCScale9Sprite() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScale9Sprite::~CCScale9Sprite() {
    CC_SAFE_RELEASE(m_pTexture);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect, CCRect capInsets) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    if (!sprite->initWithFile(file, rect, capInsets)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CCScale9Sprite* CCScale9Sprite::create(const char* file) {
    return create(file, CCRectZero, CCRectZero);
}

bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets) {
    CCTexture2D* texture = file != nullptr ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    if (texture == nullptr || !CCNodeRGBA::init())
        return false;
    texture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    const CCSize whole = texture->getContentSize();
    const bool wholeImage = rect.size.width == 0 && rect.size.height == 0;
    m_obRect = wholeImage ? CCRect(0, 0, whole.width, whole.height) : rect;
    m_obCapInsets = capInsets;
    setContentSize(m_obRect.size);
    return true;
}

NS_CC_EXT_END
