#include "sprite_nodes/CCSpriteFrameCache.h"

#include "sprite_nodes/CCSpriteFrame.h"

namespace cocos2d {

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    static CCSpriteFrameCache* const instance = new CCSpriteFrameCache();
    return instance;
}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    removeSpriteFrames();
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const char* name) {
    if (!frame || !name) {
        return;
    }
    frame->retain();  // before the release below, in case the same frame is stored again
    CCSpriteFrame*& slot = m_frames[name];
    CC_SAFE_RELEASE(slot);
    slot = frame;
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
    if (!name) {
        return nullptr;
    }
    const auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void CCSpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : m_frames) {
        entry.second->release();
    }
    m_frames.clear();
}

}  // namespace cocos2d
