#ifndef CC_IMAGE_H
#define CC_IMAGE_H

#include <string>
#include <vector>

#include "cocoa/CCObject.h"

namespace cocos2d {

// Decoded pixels, always RGBA8888 (4 bytes a pixel, rows top to bottom). A failed init leaves an empty
// image of 0 x 0 pixels. Images of more than 16 M pixels (4096 x 4096, a 64 MiB buffer) are refused as
// failed decodes before their pixels are allocated, whatever the format.
class CCImage : public CCObject {
public:
    // The last value leaves the format to the decoder. Encoded data is recognised by its signature
    // whatever format is named, so only kFmtRawData changes how the bytes are taken.
    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtUnKnown,
    };

    CCImage() = default;

    // PNG, JPEG or WebP data; with kFmtRawData, RGBA8888 pixels of the given size (8 bits a component).
    bool initWithImageData(void* data, int dataLen, EImageFormat format = kFmtUnKnown, int width = 0,
                           int height = 0, int bitsPerComponent = 8);

    // Reads the file through the file utility; a ".png" or ".jpg" name prefers its scrambled file.
    // Every failure logs ">>>>>>>>>>>>>>> CCIMAGE FAILED: <path>".
    bool initWithImageFile(const char* path, EImageFormat format = kFmtPng);

    // Names that contain ".png" or ".jpg" (case-sensitive, anywhere) may be stored scrambled under
    // scrambledFileName: the name followed by "zelvo", each byte XORed with the image key.
    static bool canBeScrambled(const std::string& path);
    static std::string scrambledFileName(const std::string& path);

    unsigned char* getData() { return m_data.empty() ? nullptr : m_data.data(); }
    int getDataLen() const { return static_cast<int>(m_data.size()); }
    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }

private:
    bool decode(const unsigned char* data, size_t length);
    bool takeRawData(const unsigned char* data, size_t length, int width, int height, int bitsPerComponent);
    void clear();

    std::vector<unsigned char> m_data;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace cocos2d

#endif
