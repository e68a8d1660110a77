#include "sprite_nodes/CCSpriteFrameCache.h"

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteSheet.h"
#include "textures/CCTextureCache.h"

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

namespace {

// The texture a list names lies beside the list; a list that names none goes with its own ".png".
std::string texturePathOf(const std::string& plist, const std::string& named) {
    const size_t slash = plist.rfind('/');
    if (named.empty()) {
        const size_t dot = plist.rfind('.');
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
    }
    if (named[0] == '/' || slash == std::string::npos)
        return named;
    return plist.substr(0, slash + 1) + named;
}

}  // namespace

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    if (!plist || !*plist) {
        return;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(plist, "rb", &size);
    CCSpriteSheet sheet;
    std::string problem;
    if (!data) {
        problem = "cannot be read";
    } else if (!ccReadSpriteSheet(reinterpret_cast<const char*>(data), size, &sheet, &problem)) {
        problem = "is malformed: " + problem;
    }
    delete[] data;
    if (!problem.empty()) {
        CCLog("CCSpriteFrameCache: the sprite sheet %s %s; no frames added", plist, problem.c_str());
        return;
    }
    const std::string texturePath =
        textureFileName ? std::string(textureFileName) : texturePathOf(plist, sheet.textureFileName);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (!texture) {
        CCLog("CCSpriteFrameCache: the texture %s of the sprite sheet %s does not load; no frames added",
              texturePath.c_str(), plist);
        return;
    }
    for (const CCSpriteSheetFrame& frame : sheet.frames) {
        addSpriteFrame(CCSpriteFrame::createWithTexture(texture, frame.rect, frame.rotated, frame.offset,
                                                        frame.originalSize),
                       frame.name.c_str());
    }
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
