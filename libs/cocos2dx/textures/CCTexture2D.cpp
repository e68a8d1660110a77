/*
 * Holds a copy of pixel data with its format and size, taken either from a decoded image or from
 * the first mipmap level of a PVR reader. Every load goes through setPixels, which calls the
 * replaceable pixel-copy hook just before copying.
 */
#include "textures/CCTexture2D.h"

#include <new>

#include "platform/CCImage.h"
#include "textures/CCTexturePVR.h"

namespace cocos2d {

namespace {

void noCheck(size_t) {}

CCTexture2D::PixelCopyCheck s_pixelCopyCheck = noCheck;

}  // namespace

void CCTexture2D::setPixelCopyCheck(PixelCopyCheck check) {
    s_pixelCopyCheck = check ? check : noCheck;
}

bool CCTexture2D::initWithImage(CCImage* image) {
    if (!image) {
        return false;
    }
    return setPixels(image->getData(), static_cast<size_t>(image->getDataLen()),
                     kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(image->getWidth()),
                     static_cast<unsigned int>(image->getHeight()));
}

bool CCTexture2D::initWithPVRFile(const char* path) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (!pvr->initWithContentsOfFile(path)) {
        return false;  // the reader has released itself
    }
    // setPixels copies the bytes, so the reader can be released right after. A reader that loaded
    // always has level 0.
    const bool copied = setPixels(pvr->getMipmapData(0), pvr->getMipmapLength(0), pvr->getFormat(),
                                  pvr->getWidth(), pvr->getHeight());
    pvr->release();
    return copied;
}

CCSize CCTexture2D::getContentSize() const {
    return CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
}

bool CCTexture2D::setPixels(const unsigned char* data, size_t length, CCTexture2DPixelFormat format,
                            unsigned int wide, unsigned int high) {
    // Null data empties the pixels but still takes the format and size.
    if (data) {
        // Pixels that cannot be held make a failed load like any other; the engine goes on without them.
        try {
            s_pixelCopyCheck(length);
            m_data.assign(data, data + length);
        } catch (const std::bad_alloc&) {
            return false;
        }
    } else {
        m_data.clear();
    }
    // The fields change only after the copy has succeeded, so a failed copy leaves the format and
    // size as they were.
    m_ePixelFormat = format;
    m_uPixelsWide = wide;
    m_uPixelsHigh = high;
    return true;
}

}  // namespace cocos2d
