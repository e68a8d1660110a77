#include "ImageFixtures.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "XorData.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

namespace fs = std::filesystem;
using namespace cocos2d;

namespace fixtures {

namespace {

void putLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

void putBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

std::string encodeWithLibpng(int width, int height, const std::vector<unsigned char>& pixels,
                             uint32_t format) {
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

}  // namespace

std::vector<unsigned char> pattern(int width, int height) {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.push_back(static_cast<unsigned char>(x * 37 + y));
            rgba.push_back(static_cast<unsigned char>(y * 53 + x));
            rgba.push_back(static_cast<unsigned char>((x ^ y) * 11));
            rgba.push_back(static_cast<unsigned char>(255 - (x + y) % 128));
        }
    }
    return rgba;
}

std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba) {
    return encodeWithLibpng(width, height, rgba, PNG_FORMAT_RGBA);
}

std::string encodeGrayPng(int width, int height, const std::vector<unsigned char>& gray) {
    return encodeWithLibpng(width, height, gray, PNG_FORMAT_GRAY);
}

std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& rgba) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgba.data()) + info.next_scanline * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

std::string encodeWebp(int width, int height, const std::vector<unsigned char>& rgba) {
    uint8_t* output = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    std::string out(reinterpret_cast<char*>(output), size);
    WebPFree(output);
    return out;
}

std::string declaringSize(std::string image, uint32_t width, uint32_t height) {
    auto put = [&image](size_t at, uint32_t value, int bytes, bool bigEndian) {
        for (int i = 0; i < bytes; ++i) {
            image[at + i] = static_cast<char>(value >> (8 * (bigEndian ? bytes - 1 - i : i)));
        }
    };
    if (image.compare(0, 4, "\x89PNG") == 0) {  // IHDR fields, then its CRC
        put(16, width, 4, true);
        put(20, height, 4, true);
        put(29, crc32(0, reinterpret_cast<const Bytef*>(&image[12]), 17), 4, true);
    } else if (image.compare(0, 2, "\xff\xd8") == 0) {  // the frame header after its marker and length
        const size_t frame = image.find("\xff\xc0");
        put(frame + 5, height, 2, true);
        put(frame + 7, width, 2, true);
    } else {  // VP8L: 14 bits each of width - 1 and height - 1 after the signature byte
        uint32_t bits = static_cast<uint8_t>(image[21]) | static_cast<uint8_t>(image[22]) << 8 |
                        static_cast<uint8_t>(image[23]) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(image[24])) << 24;
        bits = (bits & ~0x0FFFFFFFu) | (width - 1) | (height - 1) << 14;
        put(21, bits, 4, false);
    }
    return image;
}

std::string pvrV2(uint32_t width, uint32_t height, uint32_t formatCode, const std::string& data) {
    std::string out;
    for (const uint32_t field :
         {52u, height, width, 0u, formatCode, static_cast<uint32_t>(data.size()), 0u, 0u, 0u, 0u, 0u}) {
        putLittleEndian(out, field, 4);
    }
    out += "PVR!";
    putLittleEndian(out, 1, 4);
    return out + data;
}

std::string pvrV3(uint32_t width, uint32_t height, uint64_t format, uint32_t mipmaps, const std::string& data,
                  const std::string& metadata, uint32_t faces) {
    std::string out;
    putLittleEndian(out, 0x03525650, 4);
    putLittleEndian(out, 0, 4);  // flags
    putLittleEndian(out, format, 8);
    for (const uint32_t field :
         {0u, 0u, height, width, 1u, 1u, faces, mipmaps, static_cast<uint32_t>(metadata.size())}) {
        putLittleEndian(out, field, 4);
    }
    return out + metadata + data;
}

std::string ccz(const std::string& payload, const char* magic, uint16_t version, uint16_t compressionType) {
    uLongf size = compressBound(payload.size());
    std::string stream(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&stream[0]), &size,
                       reinterpret_cast<const Bytef*>(payload.data()), payload.size()),
              Z_OK);
    stream.resize(size);
    std::string out(magic, 4);
    putBigEndian(out, compressionType, 2);
    putBigEndian(out, version, 2);
    putBigEndian(out, 0, 4);
    putBigEndian(out, static_cast<uint32_t>(payload.size()), 4);
    return out + stream;
}

std::string gzip(const std::string& payload) {
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, payload.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    stream.avail_in = static_cast<uInt>(payload.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string scramble(std::string bytes, const char* key, int keyLength) {
    xorData(&bytes[0], key, static_cast<int>(bytes.size()), keyLength);
    return bytes;
}

std::string scrambleImage(const std::string& bytes) {
    return scramble(bytes, "Mb7QwErTy2UiOp9AsLfGh3Jk", 24);
}

std::string scrambleSprite(const std::string& bytes) {
    // The first five bytes of the UTF-8 text "青松mix".
    return scramble(bytes, "\xe9\x9d\x92\xe6\x9d", 5);
}

std::string bytesOf(const unsigned char* data, size_t length) {
    return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
}

void ResourceTest::SetUp() {
    std::string folder = (fs::temp_directory_path() / "images-XXXXXX").string();
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    root_ = folder + "/";
    fs::create_directories(bundle());
    utils_ = dynamic_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
    ASSERT_NE(utils_, nullptr);
    savedBundle_ = utils_->getBundleRoot();
    savedDocuments_ = utils_->getWritablePath();
    savedSearchPaths_ = utils_->getSearchPaths();
    utils_->setBundleRoot(bundle());
    utils_->setDocumentsPath(root_ + "Documents");
    utils_->setSearchPaths({});
}

void ResourceTest::TearDown() {
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    if (utils_) {
        utils_->setBundleRoot(savedBundle_);
        utils_->setDocumentsPath(savedDocuments_);
        utils_->setSearchPaths(savedSearchPaths_);
    }
    if (!root_.empty()) {
        fs::remove_all(root_);
    }
}

void ResourceTest::write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void ResourceTest::putTmpdirFirst() {
    std::vector<std::string> paths = utils_->getSearchPaths();
    paths.insert(paths.begin(), tmpdir());
    utils_->setSearchPaths(paths);
}

}  // namespace fixtures
