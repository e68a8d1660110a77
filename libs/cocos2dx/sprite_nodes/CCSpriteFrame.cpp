#include "sprite_nodes/CCSpriteFrame.h"

#include "textures/CCTexture2D.h"

namespace cocos2d {

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    if (!frame->initWithTexture(texture, rect)) {
        frame->release();
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

CCSpriteFrame::~CCSpriteFrame() {
    CC_SAFE_RELEASE(m_pTexture);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    if (!texture) {
        return false;
    }
    texture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    m_obRect = rect;
    return true;
}

}  // namespace cocos2d
