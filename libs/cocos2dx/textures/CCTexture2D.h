#ifndef CC_TEXTURE_2D_H
#define CC_TEXTURE_2D_H

#include <cstddef>
#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCImage;

enum CCTexture2DPixelFormat {
    kCCTexture2DPixelFormat_RGBA8888,
    kCCTexture2DPixelFormat_RGB888,
    kCCTexture2DPixelFormat_RGB565,
    kCCTexture2DPixelFormat_A8,
    kCCTexture2DPixelFormat_I8,
    kCCTexture2DPixelFormat_AI88,
    kCCTexture2DPixelFormat_RGBA4444,
    kCCTexture2DPixelFormat_RGB5A1,
    kCCTexture2DPixelFormat_PVRTC4,
    kCCTexture2DPixelFormat_PVRTC2,
};

// A texture kept on the CPU side (there is no GL context here): its pixels, their format and its size.
class CCTexture2D : public CCObject {
public:
    CCTexture2D() = default;

    // Copies the image's RGBA8888 pixels, so the image may go at once. An empty image gives an empty
    // 0 x 0 texture; a null image, or pixels for which there is no memory, fail.
    bool initWithImage(CCImage* image);

    // Reads a PVR texture and keeps its first mipmap level.
    bool initWithPVRFile(const char* path);

    // Called with the byte count before each pixel copy; tests put in one that throws std::bad_alloc, as
    // a copy that finds no memory does. Null restores the default, which does nothing.
    typedef void (*PixelCopyCheck)(size_t bytes);
    static void setPixelCopyCheck(PixelCopyCheck check);

    unsigned int getPixelsWide() const { return m_uPixelsWide; }
    unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    CCSize getContentSize() const;
    CCTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    const unsigned char* getData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t getDataLen() const { return m_data.size(); }

private:
    // False, with the texture as it was, when the copy finds no memory.
    bool setPixels(const unsigned char* data, size_t length, CCTexture2DPixelFormat format, unsigned int wide,
                   unsigned int high);

    std::vector<unsigned char> m_data;
    CCTexture2DPixelFormat m_ePixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    unsigned int m_uPixelsWide = 0;
    unsigned int m_uPixelsHigh = 0;
};

}  // namespace cocos2d

#endif
