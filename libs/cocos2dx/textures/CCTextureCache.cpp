/*
 * Maps resolved paths to textures, holding one reference to each. addImage and addUIImage look up
 * the resolved key first and build a texture only on a miss. A texture that fails to load is
 * released at once and never stored. The remove calls drop only the cache's reference, so a
 * texture still held elsewhere outlives its entry.
 */
#include "textures/CCTextureCache.h"

#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "textures/CCLowerCase.h"
#include "textures/CCTexture2D.h"

namespace cocos2d {

namespace {

// The name is searched anywhere, not just at its end, and PNG is tried first: "a.png.jpg" is read
// as PNG.
CCImage::EImageFormat formatOfName(const std::string& lowerName) {
    if (lowerName.find(".png") != std::string::npos) {
        return CCImage::kFmtPng;
    }
    if (lowerName.find(".jpg") != std::string::npos || lowerName.find(".jpeg") != std::string::npos) {
        return CCImage::kFmtJpg;
    }
    return CCImage::kFmtUnKnown;
}

std::string keyOf(const char* name) {
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
}

}  // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() {
    static CCTextureCache* const instance = new CCTextureCache();
    return instance;
}

CCTextureCache::~CCTextureCache() {
    removeAllTextures();
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (!path || !*path) {
        return nullptr;
    }
    const std::string fullPath = keyOf(path);
    if (CCTexture2D* texture = cached(fullPath)) {
        return texture;
    }
    const std::string lowerName = ccLowerCase(path);
    CCTexture2D* texture = new CCTexture2D();
    bool loaded = false;
    // PVR is checked before the image formats, so "x.pvr.ccz" goes to the PVR reader, which picks
    // its own decoder by name.
    if (lowerName.find(".pvr") != std::string::npos) {
        loaded = texture->initWithPVRFile(fullPath.c_str());
    } else {
        CCImage image;
        loaded = image.initWithImageFile(fullPath.c_str(), formatOfName(lowerName)) &&
                 texture->initWithImage(&image);
    }
    if (!loaded) {
        texture->release();
        return nullptr;
    }
    return store(fullPath, texture);
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    if (!image || !key) {
        return nullptr;
    }
    const std::string fullKey = keyOf(key);
    if (CCTexture2D* texture = cached(fullKey)) {
        return texture;
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    return store(fullKey, texture);
}

CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    return key ? cached(keyOf(key)) : nullptr;
}

void CCTextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A single reference is the cache's own, so nothing else uses the texture. erase returns
        // the next entry, which keeps the loop valid.
        if (it->second->isSingleReference()) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeAllTextures() {
    for (auto& entry : m_textures) {
        entry.second->release();
    }
    m_textures.clear();
}

CCTexture2D* CCTextureCache::cached(const std::string& key) {
    const auto it = m_textures.find(key);
    return it == m_textures.end() ? nullptr : it->second;
}

// Called only after a miss on the same key, so it never replaces a stored texture.
CCTexture2D* CCTextureCache::store(const std::string& key, CCTexture2D* texture) {
    m_textures[key] = texture;  // takes over the reference of `new`
    return texture;
}

}  // namespace cocos2d
