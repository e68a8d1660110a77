/*
 * Checks the PVR reader on files built by the fixture: version 2 and 3 headers, their formats and
 * mipmap levels, files whose header promises more than they hold, and the reader chosen from the
 * file name. Each reader is wrapped in a probe that reports its own deletion. This lets every test
 * check the ownership rule of initWithContentsOfFile: a successful reader goes to the caller, who
 * releases it, and a failed one has already released itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTexturePVR.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

class TexturePVRTest : public ResourceTest {
protected:
    // Loads `name`; on success the reader is handed to the caller, on failure it must have released itself.
    CCTexturePVR* load(const std::string& name) {
        // The probe sets destroyed when the object is deleted. After a failure, pvr is therefore
        // never touched again.
        bool destroyed = false;
        CCTexturePVR* pvr = new PVRReleaseProbe(&destroyed);
        if (pvr->initWithContentsOfFile(name.c_str())) {
            EXPECT_FALSE(destroyed);
            return pvr;
        }
        EXPECT_TRUE(destroyed) << name << ": not released";
        return nullptr;
    }
};

// Steps by 7 from seed, wrapping through char, so each level has its own content and a level read
// from the wrong offset does not compare equal.
std::string bytes(size_t count, char seed) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += static_cast<char>(seed + i * 7);
    }
    return out;
}

TEST_F(TexturePVRTest, ParsesVersion2And3HeadersAndMipmaps) {
    // Each level holds width x height x bytes per pixel, with both sides halving down to 1. For
    // example, the 4 x 2 RGBA8888 file holds 32 bytes, then 8 for 2 x 1, then 4 for 1 x 1. A v3
    // mipmap count of 0 is read as one level.
    const struct {
        const char* what;
        std::string file;
        unsigned int width;
        unsigned int height;
        CCTexture2DPixelFormat format;
        std::vector<std::string> levels;
    } cases[] = {
        {"v2 RGBA8888 with mipmaps",
         pvrV2(4, 2, 0x12, bytes(32, 'a') + bytes(8, 'b') + bytes(4, 'c')),
         4,
         2,
         kCCTexture2DPixelFormat_RGBA8888,
         {bytes(32, 'a'), bytes(8, 'b'), bytes(4, 'c')}},
        {"v2 RGB565",
         pvrV2(3, 3, 0x13, bytes(18, 'd')),
         3,
         3,
         kCCTexture2DPixelFormat_RGB565,
         {bytes(18, 'd')}},
        {"v2 A8", pvrV2(2, 2, 0x1B, bytes(4, 'e')), 2, 2, kCCTexture2DPixelFormat_A8, {bytes(4, 'e')}},
        {"v2 PVRTC4 small",
         pvrV2(4, 4, 0x19, bytes(32, 'f')),
         4,
         4,
         kCCTexture2DPixelFormat_PVRTC4,
         {bytes(32, 'f')}},
        {"v3 RGBA8888 with metadata",
         pvrV3(2, 1, kPVRv3RGBA8888, 2, bytes(8, 'g') + bytes(4, 'h'), "metadata"),
         2,
         1,
         kCCTexture2DPixelFormat_RGBA8888,
         {bytes(8, 'g'), bytes(4, 'h')}},
        {"v3 RGB565 no mipmap count",
         pvrV3(2, 2, kPVRv3RGB565, 0, bytes(8, 'i')),
         2,
         2,
         kCCTexture2DPixelFormat_RGB565,
         {bytes(8, 'i')}},
        {"v3 PVRTC2",
         pvrV3(16, 8, 1, 1, bytes(32, 'j')),
         16,
         8,
         kCCTexture2DPixelFormat_PVRTC2,
         {bytes(32, 'j')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(bundle() + "t.pvr", c.file);
        CCTexturePVR* pvr = load("t.pvr");
        ASSERT_NE(pvr, nullptr);
        EXPECT_EQ(pvr->getWidth(), c.width);
        EXPECT_EQ(pvr->getHeight(), c.height);
        EXPECT_EQ(pvr->getFormat(), c.format);
        ASSERT_EQ(pvr->getNumberOfMipmaps(), c.levels.size());
        for (unsigned int i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(bytesOf(pvr->getMipmapData(i), pvr->getMipmapLength(i)), c.levels[i]) << "level " << i;
        }
        pvr->release();
    }
}

TEST_F(TexturePVRTest, RefusesFilesThatDoNotHoldWhatTheirHeaderSays) {
    std::string overlong = pvrV2(2, 2, 0x12, bytes(16, 'a'));
    overlong[20] = 17;  // data length beyond the file
    // The sizes are set against that rule. 16 + 3 bytes give a full 2 x 2 level but only 3 of the
    // 4 bytes the next level needs. The v3 file promises 2 levels yet holds only the first's 16
    // bytes. The cube map is refused even though 96 bytes hold six 16-byte faces.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"garbage", bytes(100, 'z')},
        {"v2 header cut short", pvrV2(2, 2, 0x12, "").substr(0, 51)},
        {"v2 data length beyond the file", overlong},
        {"v2 last level cut short", pvrV2(2, 2, 0x12, bytes(16 + 3, 'a'))},
        {"v2 unknown format", pvrV2(2, 2, 0x14, bytes(8, 'a'))},
        {"v2 no data", pvrV2(2, 2, 0x12, "")},
        {"v2 zero width", pvrV2(0, 2, 0x12, bytes(8, 'a'))},
        {"v3 too few levels", pvrV3(2, 2, kPVRv3RGBA8888, 2, bytes(16, 'a'))},
        {"v3 metadata beyond the file", pvrV3(2, 2, kPVRv3RGBA8888, 1, "", bytes(8, 'm')).substr(0, 56)},
        {"v3 unknown format", pvrV3(2, 2, 0x0808080861626700ULL, 1, bytes(16, 'a'))},
        {"v3 cube map", pvrV3(2, 2, kPVRv3RGBA8888, 1, bytes(96, 'a'), "", 6)},
        {"v3 huge size", pvrV3(0xffffffffu, 0xffffffffu, kPVRv3RGBA8888, 1, bytes(16, 'a'))},
    };
    for (const auto& c : cases) {
        write(bundle() + "bad.pvr", c.file);
        EXPECT_EQ(load("bad.pvr"), nullptr) << c.what;
    }
    EXPECT_EQ(load("missing.pvr"), nullptr);
}

TEST_F(TexturePVRTest, ReaderIsChosenByTheLowerCasedName) {
    const std::string pvr = pvrV2(2, 2, 0x13, bytes(8, 'a'));
    // e.gz.pvr ends in .pvr yet holds gzip data and must load, so the reader is not chosen from
    // the last suffix alone.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"plain.pvr", pvr},
        {"a.pvr.ccz", ccz(pvr)},
        {"b.PVR.CCZ", ccz(pvr)},
        {"c.pvr.gz", gzip(pvr)},
        {"d.PVR.GZ", gzip(pvr)},
        {"e.gz.pvr", gzip(pvr)},
        {"f.pvrzelvo", scrambleSprite(ccz(pvr))},
    };
    for (const auto& c : cases) {
        write(bundle() + c.name, c.file);
        CCTexturePVR* loaded = load(c.name);
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(bytesOf(loaded->getMipmapData(0), loaded->getMipmapLength(0)), bytes(8, 'a')) << c.name;
        loaded->release();
    }
    // Each reader refuses what another one reads.
    write(bundle() + "g.pvr", ccz(pvr));
    write(bundle() + "h.pvr.ccz", pvr);
    EXPECT_EQ(load("g.pvr"), nullptr);
    EXPECT_EQ(load("h.pvr.ccz"), nullptr);
}

// Only level 0 is kept: the 2 x 2 RGB565 file holds 8 bytes and then two 2-byte levels, and
// getData must equal just those first 8 bytes.
TEST_F(TexturePVRTest, TextureKeepsTheFirstLevel) {
    write(bundle() + "t.pvr", pvrV2(2, 2, 0x13, bytes(8, 'a') + bytes(2, 'b') + bytes(2, 'c')));
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithPVRFile("t.pvr"));
    EXPECT_EQ(texture.getPixelsWide(), 2u);
    EXPECT_EQ(texture.getPixelsHigh(), 2u);
    EXPECT_EQ(texture.getPixelFormat(), kCCTexture2DPixelFormat_RGB565);
    EXPECT_EQ(bytesOf(texture.getData(), texture.getDataLen()), bytes(8, 'a'));
    EXPECT_FALSE(texture.initWithPVRFile("missing.pvr"));
}

}  // namespace
