#include "platform/CCImage.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>

#include "XorData.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace cocos2d {

namespace {

const char kImageKey[] = "Mb7QwErTy2UiOp9AsLfGh3Jk";
const int kImageKeyLength = 24;
const char kScrambledSuffix[] = "zelvo";
const size_t kBytesPerPixel = 4;
// The largest image taken: 16 M pixels (a 64 MiB pixel buffer, 4096 x 4096), the largest texture every
// device the game runs on accepts. A few hundred bytes of header may declare gigabytes of pixels.
const size_t kMaxPixels = 4096 * 4096;

bool sizeIsSane(size_t width, size_t height) {
    return width > 0 && height > 0 && width <= kMaxPixels / height;
}

bool startsWith(const unsigned char* data, size_t length, const char* signature, size_t signatureLength) {
    return length >= signatureLength && memcmp(data, signature, signatureLength) == 0;
}

bool isPng(const unsigned char* data, size_t length) {
    return startsWith(data, length, "\x89PNG\r\n\x1a\n", 8);
}

bool isJpeg(const unsigned char* data, size_t length) {
    return startsWith(data, length, "\xff\xd8\xff", 3);
}

bool isWebp(const unsigned char* data, size_t length) {
    return startsWith(data, length, "RIFF", 4) && length >= 12 && memcmp(data + 8, "WEBP", 4) == 0;
}

// Sizes the pixel buffer; false for a size beyond the bound or when the memory cannot be had.
bool allocatePixels(std::vector<unsigned char>& pixels, size_t width, size_t height) {
    if (!sizeIsSane(width, height)) {
        return false;
    }
    try {
        pixels.resize(width * height * kBytesPerPixel);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool decodePng(const unsigned char* data, size_t length, std::vector<unsigned char>& pixels, int& width,
               int& height) {
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (!allocatePixels(pixels, image.width, image.height) ||
        !png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// libjpeg's default prints warnings on standard error; a damaged file is reported by the result alone.
void onJpegMessage(j_common_ptr info) {
    (void)info;
}

bool decodeJpeg(const unsigned char* data, size_t length, std::vector<unsigned char>& pixels, int& width,
                int& height) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    errors.base.output_message = onJpegMessage;
    // Nothing with a destructor lives in this frame, so the jump back skips no cleanup.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // Refused before the decoder sets up its buffers for the declared size.
    if (!sizeIsSane(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (!allocatePixels(pixels, info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = static_cast<size_t>(info.output_width) * kBytesPerPixel;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeWebp(const unsigned char* data, size_t length, std::vector<unsigned char>& pixels, int& width,
                int& height) {
    int w = 0;
    int h = 0;
    if (!WebPGetInfo(data, length, &w, &h) || !allocatePixels(pixels, w, h)) {
        return false;
    }
    if (!WebPDecodeRGBAInto(data, length, pixels.data(), pixels.size(),
                            w * static_cast<int>(kBytesPerPixel))) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

bool CCImage::canBeScrambled(const std::string& path) {
    return path.find(".png") != std::string::npos || path.find(".jpg") != std::string::npos;
}

std::string CCImage::scrambledFileName(const std::string& path) {
    return path + kScrambledSuffix;
}

bool CCImage::initWithImageData(void* data, int dataLen, EImageFormat format, int width, int height,
                                int bitsPerComponent) {
    clear();
    if (!data || dataLen <= 0) {
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t length = static_cast<size_t>(dataLen);
    const bool ok = format == kFmtRawData ? takeRawData(bytes, length, width, height, bitsPerComponent)
                                          : decode(bytes, length);
    if (!ok) {
        clear();
    }
    return ok;
}

void CCImage::clear() {
    std::vector<unsigned char>().swap(m_data);
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CCImage::decode(const unsigned char* data, size_t length) {
    if (isPng(data, length)) {
        return decodePng(data, length, m_data, m_nWidth, m_nHeight);
    }
    if (isJpeg(data, length)) {
        return decodeJpeg(data, length, m_data, m_nWidth, m_nHeight);
    }
    if (isWebp(data, length)) {
        return decodeWebp(data, length, m_data, m_nWidth, m_nHeight);
    }
    return false;
}

bool CCImage::takeRawData(const unsigned char* data, size_t length, int width, int height,
                          int bitsPerComponent) {
    if (bitsPerComponent != 8 || width <= 0 || height <= 0 || !sizeIsSane(width, height) ||
        static_cast<size_t>(width) * static_cast<size_t>(height) > length / kBytesPerPixel) {
        return false;
    }
    m_data.assign(data, data + static_cast<size_t>(width) * height * kBytesPerPixel);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

bool CCImage::initWithImageFile(const char* path, EImageFormat format) {
    const std::string name = path ? path : "";
    CCFileUtils* utils = CCFileUtils::sharedFileUtils();
    unsigned long length = 0;
    unsigned char* buffer = nullptr;
    if (canBeScrambled(name)) {
        // Existence is asked of the name itself (relative names: the bundle only), while the read takes
        // the first match of the search paths, so a downloaded copy replaces the bundle's.
        const std::string candidate = scrambledFileName(name);
        const std::string resolved = utils->fullPathForFilename(candidate.c_str());
        if (utils->isFileExist(candidate)) {
            buffer = utils->getFileData(resolved.c_str(), "rb", &length);
            if (buffer && length <= static_cast<unsigned long>(INT_MAX)) {
                xorData(reinterpret_cast<char*>(buffer), kImageKey, static_cast<int>(length),
                        kImageKeyLength);
            }
        }
    }
    if (!buffer) {
        buffer = utils->getFileData(utils->fullPathForFilename(name.c_str()).c_str(), "rb", &length);
    }
    clear();
    const bool ok = buffer && length > 0 && length <= static_cast<unsigned long>(INT_MAX) &&
                    initWithImageData(buffer, static_cast<int>(length), format, 0, 0, 8);
    if (!ok) {
        CCLog(">>>>>>>>>>>>>>> CCIMAGE FAILED: %s", name.c_str());
    }
    delete[] buffer;
    return ok;
}

}  // namespace cocos2d
