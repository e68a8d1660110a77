#ifndef ENGINE_TESTS_IMAGE_FIXTURES_H
#define ENGINE_TESTS_IMAGE_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/CCFileUtilsIOS.h"
#include "textures/CCTexturePVR.h"

// Image, texture and container files made in memory for the image and texture tests. Byte strings are
// std::string.
namespace fixtures {

// RGBA8888 pixels of a pattern where neighbouring pixels differ and no pixel is transparent.
std::vector<unsigned char> pattern(int width, int height);

std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba);
std::string encodeGrayPng(int width, int height, const std::vector<unsigned char>& gray);
std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& rgba);
std::string encodeWebp(int width, int height, const std::vector<unsigned char>& rgba);
// The PNG, JPEG or lossless WebP file with its header declaring another size (the pixel data unchanged).
std::string declaringSize(std::string image, uint32_t width, uint32_t height);

// A version 2 file: `formatCode` is the low byte of the flags; the data follows the 52-byte header.
std::string pvrV2(uint32_t width, uint32_t height, uint32_t formatCode, const std::string& data);
// A version 3 file with the given metadata block and counts.
std::string pvrV3(uint32_t width, uint32_t height, uint64_t format, uint32_t mipmaps, const std::string& data,
                  const std::string& metadata = "", uint32_t faces = 1);
const uint64_t kPVRv3RGBA8888 = 0x0808080861626772ULL;
const uint64_t kPVRv3RGB565 = 0x0005060500626772ULL;

// A CCZ container around the zlib-compressed payload.
std::string ccz(const std::string& payload, const char* magic = "CCZ!", uint16_t version = 2,
                uint16_t compressionType = 0);
std::string gzip(const std::string& payload);

std::string scramble(std::string bytes, const char* key, int keyLength);
std::string scrambleImage(const std::string& bytes);   // with the 24-byte image key
std::string scrambleSprite(const std::string& bytes);  // with the sprite key

std::string bytesOf(const unsigned char* data, size_t length);

// Tells whether a PVR reader was destroyed (it releases itself when it fails).
class PVRReleaseProbe : public cocos2d::CCTexturePVR {
public:
    explicit PVRReleaseProbe(bool* destroyed) : m_pDestroyed(destroyed) {}
    ~PVRReleaseProbe() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

// The shared file utility pointed at a fresh bundle folder and Documents folder, no search paths; the
// texture and sprite-frame caches are emptied afterwards and the file utility restored.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string bundle() const { return root_ + "bundle/"; }
    std::string tmpdir() const { return root_ + "Documents/tmpdir/"; }
    static void write(const std::string& path, const std::string& bytes);
    // What the update screen does: the download folder goes first.
    void putTmpdirFirst();

    cocos2d::CCFileUtilsIOS* utils_ = nullptr;
    std::string root_;

private:
    std::string savedBundle_;
    std::string savedDocuments_;
    std::vector<std::string> savedSearchPaths_;
};

}  // namespace fixtures

#endif
