#include "textures/CCTexture2D.h"

#include "platform/CCImage.h"
#include "textures/CCTexturePVR.h"

namespace cocos2d {

bool CCTexture2D::initWithImage(CCImage* image) {
    if (!image) {
        return false;
    }
    setPixels(image->getData(), static_cast<size_t>(image->getDataLen()), kCCTexture2DPixelFormat_RGBA8888,
              static_cast<unsigned int>(image->getWidth()), static_cast<unsigned int>(image->getHeight()));
    return true;
}

bool CCTexture2D::initWithPVRFile(const char* path) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (!pvr->initWithContentsOfFile(path)) {
        return false;  // the reader has released itself
    }
    setPixels(pvr->getMipmapData(0), pvr->getMipmapLength(0), pvr->getFormat(), pvr->getWidth(),
              pvr->getHeight());
    pvr->release();
    return true;
}

CCSize CCTexture2D::getContentSize() const {
    return CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
}

void CCTexture2D::setPixels(const unsigned char* data, size_t length, CCTexture2DPixelFormat format,
                            unsigned int wide, unsigned int high) {
    if (data) {
        m_data.assign(data, data + length);
    } else {
        m_data.clear();
    }
    m_ePixelFormat = format;
    m_uPixelsWide = wide;
    m_uPixelsHigh = high;
}

}  // namespace cocos2d
