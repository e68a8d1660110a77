/*
 * Checks the shared texture cache using files written into the fixture's bundle and temporary
 * folders. addImage loads a path once and keys it by the path the file was found at. addUIImage
 * keeps whichever texture came first under a key. A failed load caches nothing, and
 * removeUnusedTextures drops only textures that nothing else retains. Every test works on the one
 * cache from sharedTextureCache and releases each CCImage it made with new; the last test drains
 * the autorelease pool so that retain counts show only what the caches hold.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "ImageFixtures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

class TextureCacheTest : public ResourceTest {
protected:
    CCTextureCache* cache() { return CCTextureCache::sharedTextureCache(); }

    static void writePng(const std::string& path, int width, int height) {
        write(path, encodePng(width, height, pattern(width, height)));
    }

    // An image decoded from a PNG of the given size, or an empty one for 0 x 0.
    static CCImage* image(int width, int height) {
        CCImage* image = new CCImage();
        // For 0 x 0, a single byte that is not a PNG is passed instead, so &png[0] still points
        // into a buffer while the image is left empty. The caller owns the returned image and must
        // release it.
        std::string png = width ? encodePng(width, height, pattern(width, height)) : "x";
        image->initWithImageData(&png[0], static_cast<int>(png.size()));
        return image;
    }
};

// Each name is asked for three more times: again by the same name, by its resolved full path, and
// through textureForKey. All must give the same object, which shows that the key is the found path
// and that the repeat request reuses the first texture.
TEST_F(TextureCacheTest, AddImageKeysByTheResolvedPathAndLoadsOnce) {
    writePng(bundle() + "res/a.png", 3, 2);
    writePng(tmpdir() + "res/b.png", 4, 1);
    write(bundle() + "res/c.jpg", encodeJpeg(2, 5, pattern(2, 5)));
    // From here the temporary folder is searched before the bundle. res/b.png resolves to its copy
    // there, while res/a.png and res/c.jpg exist only in the bundle and resolve there; the JPEG
    // shows the key rule is not tied to PNG.
    putTmpdirFirst();

    const struct {
        const char* name;
        std::string key;
        unsigned int width;
    } cases[] = {
        {"res/a.png", bundle() + "res/a.png", 3},
        {"res/b.png", tmpdir() + "res/b.png", 4},
        {"res/c.jpg", bundle() + "res/c.jpg", 2},
    };
    for (const auto& c : cases) {
        CCTexture2D* texture = cache()->addImage(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        // A count of 1 means the cache kept exactly one reference and handed back none, which is
        // what removeUnusedTextures later judges by.
        EXPECT_EQ(texture->retainCount(), 1u) << "only the cache holds it";
        EXPECT_EQ(cache()->addImage(c.name), texture);
        EXPECT_EQ(cache()->addImage(c.key.c_str()), texture);
        EXPECT_EQ(cache()->textureForKey(c.key.c_str()), texture);
    }
}

TEST_F(TextureCacheTest, FailedLoadCachesNothing) {
    write(bundle() + "res/bad.png", "not a png");
    EXPECT_EQ(cache()->addImage("res/bad.png"), nullptr);
    EXPECT_EQ(cache()->addImage("res/late.png"), nullptr);
    EXPECT_EQ(cache()->addImage(""), nullptr);
    EXPECT_EQ(cache()->textureForKey("res/bad.png"), nullptr);
    EXPECT_EQ(cache()->textureForKey("res/late.png"), nullptr);

    // The file appears only now, and its 2 x 2 load proves the earlier miss was not remembered as
    // an entry.
    writePng(bundle() + "res/late.png", 2, 2);
    CCTexture2D* texture = cache()->addImage("res/late.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2u);
}

// Pixels that cannot be held: the texture is not made and nothing is kept (nor leaked, which the address
// build checks); the same image loads once memory is there again.
TEST_F(TextureCacheTest, PixelsThatCannotBeHeldAreAFailedLoad) {
    writePng(bundle() + "res/big.png", 3, 2);
    write(bundle() + "res/big.pvr", pvrV2(2, 2, 0x13, std::string(8, 'a')));
    CCImage* decoded = image(3, 2);
    // The hook runs before pixels are copied into a texture, so throwing std::bad_alloc makes
    // every copy fail as if memory ran out. It is cleared with nullptr before any retry, so the
    // loads below copy normally.
    CCTexture2D::setPixelCopyCheck([](size_t) { throw std::bad_alloc(); });
    EXPECT_EQ(cache()->addImage("res/big.png"), nullptr);
    EXPECT_EQ(cache()->addImage("res/big.pvr"), nullptr);
    EXPECT_EQ(cache()->addUIImage(decoded, "decoded"), nullptr);
    CCTexture2D::setPixelCopyCheck(nullptr);
    EXPECT_EQ(cache()->textureForKey("res/big.png"), nullptr);
    EXPECT_EQ(cache()->textureForKey("decoded"), nullptr);

    // The retry loads the same files: 3 x 2 pixels at 4 bytes each give 24 bytes for the PNG,
    // while the PVR keeps its 8 data bytes as written.
    const struct {
        const char* name;
        size_t bytes;
    } loads[] = {{"res/big.png", 3 * 2 * 4}, {"res/big.pvr", 8}};
    for (const auto& load : loads) {
        CCTexture2D* texture = cache()->addImage(load.name);
        ASSERT_NE(texture, nullptr) << load.name;
        EXPECT_EQ(texture->getDataLen(), load.bytes) << load.name;
    }
    EXPECT_NE(cache()->addUIImage(decoded, "decoded"), nullptr);
    decoded->release();
}

TEST_F(TextureCacheTest, NamesWithPvrInAnyCaseGoToThePvrLoader) {
    const std::string pvr = pvrV2(2, 2, 0x13, std::string(8, 'p'));
    write(bundle() + "cards/a.pvr", pvr);
    write(bundle() + "cards/b.PVR.CCZ", ccz(pvr));
    for (const char* name : {"cards/a.pvr", "cards/b.PVR.CCZ"}) {
        CCTexture2D* texture = cache()->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->getPixelFormat(), kCCTexture2DPixelFormat_RGB565);
        EXPECT_EQ(cache()->textureForKey(name), texture);
    }
}

TEST_F(TextureCacheTest, AddUIImageFirstTextureUnderAKeyWins) {
    writePng(bundle() + "res/file.png", 3, 3);
    CCTexture2D* fromFile = cache()->addImage("res/file.png");
    ASSERT_NE(fromFile, nullptr);

    CCImage* first = image(5, 1);
    CCImage* second = image(6, 2);
    CCImage* empty = image(0, 0);
    // A key without a file is kept as given; one with a file resolves to that file.
    CCTexture2D* byName = cache()->addUIImage(first, "avatar-name");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPixelsWide(), 5u);
    EXPECT_EQ(cache()->addUIImage(second, "avatar-name"), byName);
    EXPECT_EQ(cache()->textureForKey("avatar-name"), byName);
    // Both the short name and the full bundle path resolve to the texture addImage already cached,
    // so second is not used.
    EXPECT_EQ(cache()->addUIImage(second, "res/file.png"), fromFile);
    EXPECT_EQ(cache()->addUIImage(second, (bundle() + "res/file.png").c_str()), fromFile);

    // An empty image makes an empty texture, and that texture stays the answer for its key.
    CCTexture2D* blank = cache()->addUIImage(empty, "broken");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getPixelsWide(), 0u);
    EXPECT_EQ(cache()->addUIImage(second, "broken"), blank);
    // Checked again after second was offered, to show the cached empty texture was not filled with
    // second's pixels.
    EXPECT_EQ(blank->getPixelsWide(), 0u);

    EXPECT_EQ(cache()->addUIImage(nullptr, "other"), nullptr);
    first->release();
    second->release();
    empty->release();
}

// Survival depends on who else holds a texture: kept gets an extra retain from the test, framed is
// retained by a sprite frame, and dropped is held by the cache alone.
TEST_F(TextureCacheTest, RemoveUnusedTexturesDropsOnlyWhatTheCacheAloneHolds) {
    writePng(bundle() + "res/kept.png", 2, 2);
    writePng(bundle() + "res/dropped.png", 2, 2);
    CCTexture2D* kept = cache()->addImage("res/kept.png");
    CCImage* source = image(1, 1);
    CCTexture2D* framed = cache()->addUIImage(source, "framed");
    source->release();
    ASSERT_NE(cache()->addImage("res/dropped.png"), nullptr);
    kept->retain();
    CCSpriteFrame* frame = new CCSpriteFrame();
    ASSERT_TRUE(frame->initWithTexture(framed, CCRect(0, 0, 1, 1)));

    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("res/kept.png"), kept);
    EXPECT_EQ(cache()->textureForKey("framed"), framed);
    EXPECT_EQ(cache()->textureForKey("res/dropped.png"), nullptr);

    // Once dropped, the key loads the file's current contents.
    writePng(bundle() + "res/dropped.png", 7, 1);
    ASSERT_NE(cache()->addImage("res/dropped.png"), nullptr);
    // This second addImage returns the texture cached by the first, and its width of 7 rather than
    // 2 proves the old texture was really gone.
    EXPECT_EQ(cache()->addImage("res/dropped.png")->getPixelsWide(), 7u);

    frame->release();
    kept->release();
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("res/kept.png"), nullptr);
    EXPECT_EQ(cache()->textureForKey("framed"), nullptr);
}

TEST_F(TextureCacheTest, SpriteFrameCacheFindsFramesByNameAndMissesWithNull) {
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    EXPECT_EQ(frames->spriteFrameByName("card_1.png"), nullptr);
    EXPECT_EQ(frames->spriteFrameByName(nullptr), nullptr);
    EXPECT_EQ(CCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 1, 1)), nullptr);

    CCImage* source = image(4, 4);
    CCTexture2D* texture = cache()->addUIImage(source, "sheet");
    source->release();
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRect(1, 2, 3, 2));
    ASSERT_NE(frame, nullptr);
    frames->addSpriteFrame(frame, "card_1.png");
    // Draining removes the autorelease reference from createWithTexture, so the frame now lives
    // only because the frame cache retained it.
    CCAutoreleasePool::sharedPool()->drain();

    ASSERT_EQ(frames->spriteFrameByName("card_1.png"), frame);
    EXPECT_EQ(frame->getTexture(), texture);
    EXPECT_EQ(frame->getRect().size.width, 3);
    EXPECT_EQ(frames->spriteFrameByName("card_2.png"), nullptr);

    CCSpriteFrame* replacement = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4));
    frames->addSpriteFrame(replacement, "card_1.png");
    // Adding the same frame twice under one key must not stack references: after the drain its
    // count is 1, the cache's single hold.
    frames->addSpriteFrame(replacement, "card_1.png");
    CCAutoreleasePool::sharedPool()->drain();
    EXPECT_EQ(frames->spriteFrameByName("card_1.png"), replacement);
    EXPECT_EQ(replacement->retainCount(), 1u);

    frames->removeSpriteFrames();
    EXPECT_EQ(frames->spriteFrameByName("card_1.png"), nullptr);
}

}  // namespace
