#include "sprite_nodes/CCSprite.h"

#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace cocos2d {

namespace {
// The sprite, autoreleased, when `initialised`; otherwise it is destroyed and null comes back.
CCSprite* autoreleasedOrNull(CCSprite* sprite, bool initialised) {
    if (!initialised) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

CCSprite::CCSprite() {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCSprite::~CCSprite() {
    CC_SAFE_RELEASE(m_pTexture);
}

CCSprite* CCSprite::create(const char* file) {
    CCTexture2D* texture = file != nullptr ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    return createWithTexture(texture);
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture) {
    CCSprite* sprite = new CCSprite();
    return autoreleasedOrNull(sprite, sprite->initWithTexture(texture));
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* frameName) {
    CCSpriteFrame* frame = frameName != nullptr
                               ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName)
                               : nullptr;
    CCSprite* sprite = new CCSprite();
    return autoreleasedOrNull(sprite, sprite->initWithSpriteFrame(frame));
}

bool CCSprite::init() {
    if (!CCNodeRGBA::init())
        return false;
    setTexture(nullptr, CCRectZero, false, CCSizeZero);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    if (texture == nullptr)
        return false;
    const CCSize size = texture->getContentSize();
    return initWithTexture(texture, CCRect(0, 0, size.width, size.height));
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    if (texture == nullptr || !CCNodeRGBA::init())
        return false;
    setTexture(texture, rect, false, rect.size);
    return true;
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    if (frame == nullptr || frame->getTexture() == nullptr || !CCNodeRGBA::init())
        return false;
    setTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    return true;
}

void CCSprite::setTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCSize& size) {
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    m_obRect = rect;
    m_bRectRotated = rotated;
    setContentSize(size);
}

}  // namespace cocos2d
