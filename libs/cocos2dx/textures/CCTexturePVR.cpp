/*
 * Loads a PVR texture file. readFile picks a decompressor by the lower-cased name. Then the
 * version 2 parser and, failing it, the version 3 parser read the header, map its format code to a
 * pixel format and hand the body to takeMipmaps. takeMipmaps walks the levels, halving each side
 * down to 1, and checks each level against the bytes left. It keeps only the consumed bytes, with
 * an offset and length per level. The file buffer is freed on every path, and a failed load
 * releases the object.
 */
#include "textures/CCTexturePVR.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "platform/CCFileUtils.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCLowerCase.h"

namespace cocos2d {

namespace {

// Every field offset read below lies inside this header.
const size_t kHeaderLength = 52;  // both versions
// Caps a header's level count and also stops the walk to the end of the data, which fails if it
// needs a seventeenth level.
const unsigned int kMaxMipmaps = 16;
const uint32_t kPVRv3Version = 0x03525650;  // "PVR" 3, little-endian

uint32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readLittleEndian64(const unsigned char* p) {
    return static_cast<uint64_t>(readLittleEndian32(p)) |
           (static_cast<uint64_t>(readLittleEndian32(p + 4)) << 32);
}

struct FormatCode {
    uint64_t code;
    CCTexture2DPixelFormat format;
};

// Version 2: the low byte of the flags, OpenGL ES pixel types.
const FormatCode kV2Formats[] = {
    {0x10, kCCTexture2DPixelFormat_RGBA4444}, {0x11, kCCTexture2DPixelFormat_RGB5A1},
    {0x12, kCCTexture2DPixelFormat_RGBA8888}, {0x13, kCCTexture2DPixelFormat_RGB565},
    {0x15, kCCTexture2DPixelFormat_RGB888},   {0x16, kCCTexture2DPixelFormat_I8},
    {0x17, kCCTexture2DPixelFormat_AI88},     {0x18, kCCTexture2DPixelFormat_PVRTC2},
    {0x19, kCCTexture2DPixelFormat_PVRTC4},   {0x1B, kCCTexture2DPixelFormat_A8},
};

// Version 3: a compressed format's number, or channel names in the low four bytes and their bit counts
// in the high four.
const FormatCode kV3Formats[] = {
    {0, kCCTexture2DPixelFormat_PVRTC2},  // 2 bpp RGB
    {1, kCCTexture2DPixelFormat_PVRTC2},  // 2 bpp RGBA
    {2, kCCTexture2DPixelFormat_PVRTC4},  // 4 bpp RGB
    {3, kCCTexture2DPixelFormat_PVRTC4},  // 4 bpp RGBA
    {0x0808080861626772ULL, kCCTexture2DPixelFormat_RGBA8888},
    {0x0404040461626772ULL, kCCTexture2DPixelFormat_RGBA4444},
    {0x0105050561626772ULL, kCCTexture2DPixelFormat_RGB5A1},
    {0x0005060500626772ULL, kCCTexture2DPixelFormat_RGB565},
    {0x0008080800626772ULL, kCCTexture2DPixelFormat_RGB888},
    {0x0000000800000061ULL, kCCTexture2DPixelFormat_A8},
    {0x000000080000006cULL, kCCTexture2DPixelFormat_I8},
    {0x000008080000616cULL, kCCTexture2DPixelFormat_AI88},
};

template <size_t N>
bool findFormat(const FormatCode (&table)[N], uint64_t code, CCTexture2DPixelFormat* format) {
    for (const FormatCode& entry : table) {
        if (entry.code == code) {
            *format = entry.format;
            return true;
        }
    }
    return false;
}

// Sixteen covers RGB565, RGBA4444, RGB5A1 and AI88.
unsigned int bitsPerPixel(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return 32;
        case kCCTexture2DPixelFormat_RGB888:
            return 24;
        case kCCTexture2DPixelFormat_A8:
        case kCCTexture2DPixelFormat_I8:
            return 8;
        case kCCTexture2DPixelFormat_PVRTC4:
            return 4;
        case kCCTexture2DPixelFormat_PVRTC2:
            return 2;
        default:
            return 16;
    }
}

// Byte count of one level. PVRTC stores whole blocks, at least 2 x 2 of them (4 x 4 pixels a block at
// 4 bpp, 8 x 4 at 2 bpp).
uint64_t levelLength(CCTexture2DPixelFormat format, uint32_t width, uint32_t height) {
    // Example: PVRTC4 at 4 x 4 is raised to 8 x 8, so 64 pixels at 4 bits give 32 bytes. RGBA8888
    // at 256 x 128 gives 32768 pixels at 32 bits, which is 131072 bytes.
    uint64_t wide = width;
    uint64_t high = height;
    if (format == kCCTexture2DPixelFormat_PVRTC4) {
        wide = std::max<uint64_t>(wide, 8);
        high = std::max<uint64_t>(high, 8);
    } else if (format == kCCTexture2DPixelFormat_PVRTC2) {
        wide = std::max<uint64_t>(wide, 16);
        high = std::max<uint64_t>(high, 8);
    }
    const uint64_t pixels = wide * high;  // both sides are below 2^32
    // The product fits in 64 bits, but times 32 it might not. The maximum then fails the later
    // check against the data left.
    if (pixels > UINT64_MAX / 32) {
        return UINT64_MAX;  // more than any file holds
    }
    return pixels * bitsPerPixel(format) / 8;
}

}  // namespace

bool CCTexturePVR::initWithContentsOfFile(const char* path) {
    unsigned char* data = nullptr;
    bool ok = false;
    // A texture too big to be held is a file that does not load.
    try {
        // Version 2 is tried first, by its tag at offset 44. Only if it fails is the version 3 tag
        // at offset 0 checked.
        const int length = path ? readFile(path, &data) : -1;
        ok = length >= 0 && data &&
             (unpackPVRv2Data(data, static_cast<size_t>(length)) ||
              unpackPVRv3Data(data, static_cast<size_t>(length)));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Every reader hands back a new[] buffer, so it is freed here on success, failure and
    // exception alike.
    delete[] data;
    if (!ok) {
        // The object is gone after false, so the caller must not touch it again.
        release();
        return false;
    }
    return true;
}

int CCTexturePVR::readFile(const char* path, unsigned char** out) {
    // A name with more than one of these is read by the first reader that matches.
    const std::string lower = ccLowerCase(path);
    // Example: "a.pvr.gz" holds no ".ccz", so it goes to the gzip reader.
    if (lower.find(".ccz") != std::string::npos) {
        return ZipUtils::ccInflateCCZFile(path, out);
    }
    if (lower.find(".gz") != std::string::npos) {
        return ZipUtils::ccInflateGZipFile(path, out);
    }
    if (lower.find(".pvrzelvo") != std::string::npos) {
        return ZipUtils::ccInflateCCZData(path, out);
    }
    unsigned long length = 0;
    *out = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &length);
    // The length must fit the int return value. Deleting a null buffer does nothing.
    if (!*out || length > static_cast<unsigned long>(INT_MAX)) {
        delete[] * out;
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(length);
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, size_t length) {
    if (length < kHeaderLength || memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    // No level count is read for version 2. Levels are taken until dataLength is used up, and
    // bytes after dataLength are ignored.
    const uint32_t dataLength = readLittleEndian32(data + 20);
    if (!findFormat(kV2Formats, readLittleEndian32(data + 16) & 0xff, &m_eFormat) ||
        dataLength > length - kHeaderLength) {
        return false;
    }
    m_uHeight = readLittleEndian32(data + 4);
    m_uWidth = readLittleEndian32(data + 8);
    return takeMipmaps(data + kHeaderLength, dataLength, 0);
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, size_t length) {
    if (length < kHeaderLength || readLittleEndian32(data) != kPVRv3Version) {
        return false;
    }
    const uint32_t depth = readLittleEndian32(data + 32);
    const uint32_t surfaces = readLittleEndian32(data + 36);
    const uint32_t faces = readLittleEndian32(data + 40);
    const uint32_t mipmaps = readLittleEndian32(data + 44);
    const uint32_t metadataLength = readLittleEndian32(data + 48);
    // Zero depth, surfaces or faces pass as well as one. The metadata is skipped whole.
    if (depth > 1 || surfaces > 1 || faces > 1 || metadataLength > length - kHeaderLength ||
        !findFormat(kV3Formats, readLittleEndian64(data + 8), &m_eFormat)) {
        return false;
    }
    m_uHeight = readLittleEndian32(data + 24);
    m_uWidth = readLittleEndian32(data + 28);
    const size_t start = kHeaderLength + metadataLength;
    // A level count of 0 is read as 1. The levels may use the whole rest of the file, and any
    // bytes after them are ignored.
    return takeMipmaps(data + start, length - start, std::max<uint32_t>(mipmaps, 1));
}

bool CCTexturePVR::takeMipmaps(const unsigned char* data, size_t length, unsigned int levels) {
    m_mipmaps.clear();
    if (m_uWidth == 0 || m_uHeight == 0 || levels > kMaxMipmaps) {
        return false;
    }
    size_t offset = 0;
    uint32_t width = m_uWidth;
    uint32_t height = m_uHeight;
    // With a count, exactly that many levels must fit; with 0, levels are taken until offset
    // reaches length. Example: RGBA8888 at 4 x 4 with 84 bytes gives 64 + 16 + 4, three levels.
    // With 80 bytes it gives two levels. With 70 bytes it fails at the second level, 16 bytes
    // against 6.
    while (levels ? m_mipmaps.size() < levels : offset < length) {
        const uint64_t size = levelLength(m_eFormat, width, height);
        // Each level fits the bytes left, so offset never passes length and the cast to size_t is
        // exact.
        if (m_mipmaps.size() == kMaxMipmaps || size > length - offset) {
            m_mipmaps.clear();
            return false;
        }
        m_mipmaps.push_back(Mipmap{offset, static_cast<size_t>(size)});
        offset += static_cast<size_t>(size);
        width = std::max<uint32_t>(width / 2, 1);
        height = std::max<uint32_t>(height / 2, 1);
    }
    // Offsets are relative to this copy. Empty data with no count yields no level and fails.
    m_data.assign(data, data + offset);
    return !m_mipmaps.empty();
}

}  // namespace cocos2d
