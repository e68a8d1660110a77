#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"

using cocos2d::CCImage;
using cocos2d::CCTexture2D;
using namespace fixtures;

namespace {

void expectEmpty(CCImage& image) {
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getData(), nullptr);
}

bool decode(CCImage& image, std::string bytes, CCImage::EImageFormat format) {
    return image.initWithImageData(bytes.empty() ? nullptr : &bytes[0], static_cast<int>(bytes.size()),
                                   format);
}

// Every format is recognised by its signature, whatever format the caller names.
TEST(ImageTest, DecodesEachFormatToRgba8888WhateverFormatIsNamed) {
    const int w = 5;
    const int h = 3;
    const std::vector<unsigned char> rgba = pattern(w, h);
    std::vector<unsigned char> gray;
    std::vector<unsigned char> grayAsRgba;
    for (int i = 0; i < w * h; ++i) {
        gray.push_back(static_cast<unsigned char>(i * 17));
        grayAsRgba.insert(grayAsRgba.end(), {gray.back(), gray.back(), gray.back(), 255});
    }
    std::vector<unsigned char> flat;  // JPEG is lossy: one colour survives it closely
    for (int i = 0; i < w * h; ++i) {
        flat.insert(flat.end(), {200, 120, 40, 255});
    }
    const struct {
        const char* what;
        std::string bytes;
        CCImage::EImageFormat named;
        const std::vector<unsigned char>& expected;
        int tolerance;
    } cases[] = {
        {"png as png", encodePng(w, h, rgba), CCImage::kFmtPng, rgba, 0},
        {"png left open", encodePng(w, h, rgba), CCImage::kFmtUnKnown, rgba, 0},
        {"png named jpeg", encodePng(w, h, rgba), CCImage::kFmtJpg, rgba, 0},
        {"gray png", encodeGrayPng(w, h, gray), CCImage::kFmtPng, grayAsRgba, 0},
        {"jpeg as jpeg", encodeJpeg(w, h, flat), CCImage::kFmtJpg, flat, 4},
        {"jpeg named png", encodeJpeg(w, h, flat), CCImage::kFmtPng, flat, 4},
        {"webp left open", encodeWebp(w, h, rgba), CCImage::kFmtUnKnown, rgba, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCImage image;
        ASSERT_TRUE(decode(image, c.bytes, c.named));
        EXPECT_EQ(image.getWidth(), w);
        EXPECT_EQ(image.getHeight(), h);
        ASSERT_EQ(image.getDataLen(), w * h * 4);
        for (int i = 0; i < w * h * 4; ++i) {
            ASSERT_LE(std::abs(image.getData()[i] - c.expected[i]), c.tolerance) << "byte " << i;
        }
    }
}

TEST(ImageTest, DataThatDoesNotDecodeLeavesAnEmptyImage) {
    const std::string png = encodePng(4, 4, pattern(4, 4));
    std::string corruptPng = png;
    for (size_t i = 40; i < corruptPng.size(); ++i) {
        corruptPng[i] = static_cast<char>(corruptPng[i] ^ 0x5a);
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"text", "not an image at all"},
        {"png signature only", png.substr(0, 8)},
        {"png cut short", png.substr(0, png.size() / 2)},
        {"png with corrupt data", corruptPng},
        {"jpeg signature only", "\xff\xd8\xff\xe0"},
        {"webp header only", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)},
        {"scrambled png", scrambleImage(png)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCImage image;
        ASSERT_TRUE(decode(image, png, CCImage::kFmtPng));  // a failure must not keep earlier pixels
        EXPECT_FALSE(decode(image, c.bytes, CCImage::kFmtUnKnown));
        expectEmpty(image);
    }
}

// A few hundred bytes may declare gigabytes of pixels: anything over 16 M pixels (4096 x 4096) is refused
// before its buffer is allocated.
TEST(ImageTest, ImagesOverThePixelBoundAreRefusedAsFailedDecodes) {
    const std::vector<unsigned char> rgba = pattern(4, 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"jpeg of 21141 x 63494", declaringSize(encodeJpeg(4, 4, rgba), 21141, 63494)},
        {"jpeg of 4097 x 4096", declaringSize(encodeJpeg(4, 4, rgba), 4097, 4096)},
        {"png of 65536 x 65536", declaringSize(encodePng(4, 4, rgba), 65536, 65536)},
        {"png of 1 x 16777217", declaringSize(encodePng(4, 4, rgba), 1, 16777217)},
        {"webp of 16384 x 16384", declaringSize(encodeWebp(4, 4, rgba), 16384, 16384)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCImage image;
        EXPECT_FALSE(decode(image, c.bytes, CCImage::kFmtUnKnown));
        expectEmpty(image);
    }

    std::vector<unsigned char> pixels(4096 * 4097 * 4, 0x7f);
    CCImage raw;
    EXPECT_FALSE(raw.initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                       4097, 4096));
    EXPECT_TRUE(raw.initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                      4096, 4096));
}

TEST(ImageTest, RawDataIsTakenAsRgba8888OfTheGivenSize) {
    std::vector<unsigned char> rgba = pattern(3, 2);
    CCImage image;
    ASSERT_TRUE(
        image.initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, 3, 2));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_EQ(std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen()), rgba);

    EXPECT_FALSE(
        image.initWithImageData(rgba.data(), static_cast<int>(rgba.size()) - 1, CCImage::kFmtRawData, 3, 2));
    expectEmpty(image);
    EXPECT_FALSE(
        image.initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, 0, 2));
    EXPECT_FALSE(
        image.initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, 3, 2, 16));
}

TEST(ImageTest, TextureCopiesThePixelsSoTheImageCanGo) {
    const std::vector<unsigned char> rgba = pattern(6, 4);
    CCImage* image = new CCImage();
    ASSERT_TRUE(decode(*image, encodePng(6, 4, rgba), CCImage::kFmtPng));
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    EXPECT_EQ(texture->getPixelsWide(), 6u);
    EXPECT_EQ(texture->getPixelsHigh(), 4u);
    EXPECT_TRUE(texture->getContentSize().equals(cocos2d::CCSize(6, 4)));
    EXPECT_EQ(texture->getPixelFormat(), cocos2d::kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(std::vector<unsigned char>(texture->getData(), texture->getData() + texture->getDataLen()),
              rgba);
    texture->release();
}

TEST(ImageTest, EmptyImageGivesAnEmptyTextureNotAFailure) {
    CCImage image;
    EXPECT_FALSE(decode(image, "garbage", CCImage::kFmtUnKnown));
    CCTexture2D texture;
    EXPECT_TRUE(texture.initWithImage(&image));
    EXPECT_EQ(texture.getPixelsWide(), 0u);
    EXPECT_EQ(texture.getPixelsHigh(), 0u);
    EXPECT_EQ(texture.getDataLen(), 0u);
    EXPECT_FALSE(texture.initWithImage(nullptr));
}

}  // namespace
