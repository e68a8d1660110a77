#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTexturePVR.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

const char kFailure[] = "Cocos2d: >>>>>>>>>>>>>>> CCIMAGE FAILED: ";

// Images are told apart by their widths.
class ScrambledResourceTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        putTmpdirFirst();
    }

    static std::string png(int width) { return encodePng(width, 1, pattern(width, 1)); }

    // Loads through the texture cache: the width of the texture, or 0 when none was made; `log` gets
    // what the load printed.
    unsigned int load(const char* name, std::string* log) {
        testing::internal::CaptureStdout();
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name);
        *log = testing::internal::GetCapturedStdout();
        return texture ? texture->getPixelsWide() : 0;
    }
};

TEST_F(ScrambledResourceTest, ExistenceTestCountsScrambledImagesOfTheBundle) {
    write(bundle() + "res/a.pngzelvo", "");
    write(bundle() + "res/a.jpgzelvo", "");
    write(bundle() + "res/d.PNGzelvo", "");
    write(bundle() + "res/h.png.oldzelvo", "");
    write(bundle() + "x.pngzelvozelvo", "");
    write(bundle() + "res/plain.zelvo", "");
    write(tmpdir() + "res/b.pngzelvo", "");
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {"", false},
        {"res/a.png", true},
        {"res/a.jpg", true},
        {"res/a.pngzelvo", true},
        {bundle() + "res/a.png", true},
        {"res/d.PNG", false},
        {"res/h.png.old", true},
        {"x.pngzelvo", true},  // any name with ".png", although no image load reads such a file
        {"res/plain", false},
        {"res/b.png", false},  // relative names ask the bundle only
        {tmpdir() + "res/b.png", true},
        {"res/missing.png", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils_->isFileExist(c.path), c.exists) << c.path;
    }
}

TEST_F(ScrambledResourceTest, ImageLoadPrefersTheScrambledFile) {
    write(bundle() + "res/a.pngzelvo", scrambleImage(png(3)));
    write(bundle() + "res/n.pngzelvo", scrambleImage(png(3)));
    write(tmpdir() + "res/n.pngzelvo", scrambleImage(png(4)));
    write(tmpdir() + "res/b.pngzelvo", scrambleImage(png(5)));
    write(bundle() + "res/c.png", png(6));
    write(bundle() + "res/c.pngzelvo", scrambleImage(png(7)));
    write(bundle() + "res/d.PNGzelvo", scrambleImage(png(8)));
    write(bundle() + "res/e.png", png(9));
    write(bundle() + "res/e.pngzelvo", "");
    write(bundle() + "res/f.jpgzelvo", scrambleImage(encodeJpeg(10, 1, pattern(10, 1))));
    write(tmpdir() + "res/g.png", png(11));
    write(bundle() + "res/g.pngzelvo", scrambleImage(png(12)));
    write(bundle() + "res/h.png.old", png(13));
    write(bundle() + "res/h.png.oldzelvo", scrambleImage(png(14)));
    write(bundle() + "res/k.pngzelvo", scrambleSprite(png(15)));
    write(bundle() + "res/m.pngzelvo", png(16));
    write(bundle() + "res/p.png", png(17));
    write(bundle() + "res/q.jpgzelvo",
          scrambleImage(declaringSize(encodeJpeg(4, 4, pattern(4, 4)), 21141, 63494)));

    // A failed load logs the name that it was asked for, which the cache has resolved when a plain file
    // exists.
    const struct {
        const char* what;
        const char* name;
        unsigned int width;  // 0: the load fails
        std::string logged;
    } cases[] = {
        {"scrambled only in the bundle", "res/a.png", 3, ""},
        {"newer scrambled copy in tmpdir", "res/n.png", 4, ""},
        {"scrambled only in tmpdir", "res/b.png", 0, "res/b.png"},
        {"scrambled beside plain", "res/c.png", 7, ""},
        {"upper-case extension", "res/d.PNG", 0, "res/d.PNG"},
        {"empty scrambled beside plain", "res/e.png", 0, bundle() + "res/e.png"},
        {"scrambled jpeg", "res/f.jpg", 10, ""},
        {"plain in tmpdir, scrambled only in the bundle", "res/g.png", 11, ""},
        {"name containing .png", "res/h.png.old", 14, ""},
        {"scrambled with the sprite key", "res/k.png", 0, "res/k.png"},
        {"not scrambled at all", "res/m.png", 0, "res/m.png"},
        {"plain only", "res/p.png", 17, ""},
        {"scrambled jpeg declaring 21141 x 63494 pixels", "res/q.jpg", 0, "res/q.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        EXPECT_EQ(load(c.name, &log), c.width);
        EXPECT_EQ(log, c.width ? "" : kFailure + c.logged + "\n");
    }
}

TEST_F(ScrambledResourceTest, ScrambledImageIsCachedUnderThePlainName) {
    write(bundle() + "res/a.pngzelvo", scrambleImage(png(3)));
    write(bundle() + "res/c.png", png(6));
    write(bundle() + "res/c.pngzelvo", scrambleImage(png(7)));
    std::string log;
    ASSERT_EQ(load("res/a.png", &log), 3u);
    ASSERT_EQ(load("res/c.png", &log), 7u);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    EXPECT_NE(cache->textureForKey("res/a.png"), nullptr);
    EXPECT_NE(cache->textureForKey((bundle() + "res/c.png").c_str()), nullptr);
    EXPECT_EQ(cache->textureForKey("res/a.pngzelvo"), nullptr);
    EXPECT_EQ(cache->textureForKey("res/c.pngzelvo"), nullptr);
}

TEST_F(ScrambledResourceTest, AbsoluteNameFindsAScrambledImageOutsideTheBundle) {
    write(tmpdir() + "res/b.pngzelvo", scrambleImage(png(5)));
    std::string log;
    EXPECT_EQ(load((tmpdir() + "res/b.png").c_str(), &log), 5u);
    EXPECT_EQ(log, "");
}

TEST_F(ScrambledResourceTest, ScrambledPvrIsReadThroughTheDataReader) {
    const std::string pvr = pvrV2(2, 2, 0x13, std::string(8, 'p'));
    const std::string container = ccz(pvr);
    write(bundle() + "cards/a.pvrzelvo", scrambleSprite(container));
    write(bundle() + "cards/T.PVRZELVO", scrambleSprite(container));
    write(bundle() + "cards/t.ccz.pvrzelvo", container);
    write(bundle() + "cards/s.ccz.pvrzelvo", scrambleSprite(container));
    write(tmpdir() + "cards/n.pvrzelvo", scrambleSprite(ccz(pvrV2(4, 4, 0x13, std::string(32, 'q')))));
    write(bundle() + "cards/n.pvrzelvo", scrambleSprite(container));
    write(bundle() + "cards/short.pvrzelvo", scrambleSprite(container.substr(0, 15)));
    write(bundle() + "cards/key.pvrzelvo", scrambleImage(container));
    write(bundle() + "cards/v3.pvrzelvo", scrambleSprite(ccz(pvr, "CCZ!", 3)));
    write(bundle() + "cards/zip.pvrzelvo", scrambleSprite(ccz(pvr, "CCZ!", 2, 1)));
    write(bundle() + "cards/enc.pvrzelvo", scrambleSprite(ccz(pvr, "CCZp", 0)));

    const struct {
        const char* name;
        unsigned int width;  // 0: refused
    } cases[] = {
        {"cards/a.pvrzelvo", 2},     {"cards/T.PVRZELVO", 2},    {"cards/t.ccz.pvrzelvo", 2},
        {"cards/s.ccz.pvrzelvo", 0}, {"cards/n.pvrzelvo", 4},    {"cards/short.pvrzelvo", 0},
        {"cards/key.pvrzelvo", 0},   {"cards/v3.pvrzelvo", 0},   {"cards/zip.pvrzelvo", 0},
        {"cards/enc.pvrzelvo", 0},   {"cards/none.pvrzelvo", 0},
    };
    for (const auto& c : cases) {
        // The reader directly, which releases itself on failure.
        bool destroyed = false;
        CCTexturePVR* reader = new PVRReleaseProbe(&destroyed);
        const bool read = reader->initWithContentsOfFile(c.name);
        EXPECT_EQ(read, c.width != 0) << c.name;
        EXPECT_EQ(destroyed, !read) << c.name;
        if (read) {
            EXPECT_EQ(reader->getWidth(), c.width) << c.name;
            reader->release();
        }
        // And through the texture cache, which hands every name with ".pvr" to it.
        std::string log;
        EXPECT_EQ(load(c.name, &log), c.width) << c.name;
        EXPECT_EQ(log, "") << c.name;
    }
}

}  // namespace
