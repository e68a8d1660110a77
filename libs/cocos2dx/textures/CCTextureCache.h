#ifndef CC_TEXTURE_CACHE_H
#define CC_TEXTURE_CACHE_H

#include <map>
#include <string>

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCImage;
class CCTexture2D;

// Textures by key: a name resolved through the search paths, or the name itself when no file of that
// name exists. Main thread only; there is no asynchronous loader.
class CCTextureCache : public CCObject {
public:
    // Created on first use and never destroyed.
    static CCTextureCache* sharedTextureCache();

    // The texture of an image or PVR file (names with ".pvr", in any case), loaded once. A file that
    // does not load gives null and caches nothing.
    CCTexture2D* addImage(const char* path);

    // The texture cached under `key`, or else a new one made from `image` (an empty image gives an empty
    // texture, which stays cached like any other). The image is only read.
    CCTexture2D* addUIImage(CCImage* image, const char* key);

    CCTexture2D* textureForKey(const char* key);

    // Drops the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();

private:
    CCTextureCache() = default;
    ~CCTextureCache() override;

    CCTexture2D* cached(const std::string& key);
    CCTexture2D* store(const std::string& key, CCTexture2D* texture);

    std::map<std::string, CCTexture2D*> m_textures;  // each holds a reference
};

}  // namespace cocos2d

#endif
