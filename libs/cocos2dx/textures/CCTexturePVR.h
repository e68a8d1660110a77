#ifndef CC_TEXTURE_PVR_H
#define CC_TEXTURE_PVR_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cocoa/CCObject.h"
#include "textures/CCTexture2D.h"

namespace cocos2d {

// A PVR texture file of version 2 or 3: size, pixel format and the data of each mipmap level. Flat 2D
// textures only (one surface, one face, depth 1).
class CCTexturePVR : public CCObject {
public:
    CCTexturePVR() = default;

    // The reader is chosen by the lower-cased name: ".ccz" a CCZ container, ".gz" gzip, ".pvrzelvo" a
    // scrambled CCZ container, anything else the plain file. On false the object has released itself.
    bool initWithContentsOfFile(const char* path);

    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    unsigned int getNumberOfMipmaps() const { return static_cast<unsigned int>(m_mipmaps.size()); }
    const unsigned char* getMipmapData(unsigned int level) const {
        return m_data.data() + m_mipmaps[level].offset;
    }
    size_t getMipmapLength(unsigned int level) const { return m_mipmaps[level].length; }

private:
    struct Mipmap {
        size_t offset;
        size_t length;
    };

    static int readFile(const char* path, unsigned char** out);
    bool unpackPVRv2Data(const unsigned char* data, size_t length);
    bool unpackPVRv3Data(const unsigned char* data, size_t length);
    // Takes `levels` mipmap levels from the start of the data; 0 takes levels until the data is used up.
    bool takeMipmaps(const unsigned char* data, size_t length, unsigned int levels);

    std::vector<unsigned char> m_data;
    std::vector<Mipmap> m_mipmaps;
    CCTexture2DPixelFormat m_eFormat = kCCTexture2DPixelFormat_RGBA8888;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
};

}  // namespace cocos2d

#endif
