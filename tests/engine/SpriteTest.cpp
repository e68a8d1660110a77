#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

class SpriteTest : public ResourceTest {
protected:
    void TearDown() override {
        CCAutoreleasePool::sharedPool()->drain();
        ResourceTest::TearDown();
    }
};

TEST_F(SpriteTest, CreateGivesASpriteOfTheImagesSizeOrNullWhenTheImageDoesNotLoad) {
    write(bundle() + "res/loader.jpg", encodeJpeg(6, 4, pattern(6, 4)));
    write(bundle() + "res/ui/bg.png", encodePng(5, 3, pattern(5, 3)));
    write(bundle() + "res/garbage.png", "\x89PNG but not really");
    const struct {
        const char* name;
        bool loads;
        CCSize size;
    } cases[] = {
        {"res/loader.jpg", true, CCSizeMake(6, 4)},
        {"res/ui/bg.png", true, CCSizeMake(5, 3)},
        {"res/missing.png", false, {}},
        {"res/garbage.png", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        CCSprite* sprite = CCSprite::create(c.name);
        if (!c.loads) {
            EXPECT_EQ(sprite, nullptr);
            continue;
        }
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->getContentSize().equals(c.size));
        EXPECT_TRUE(sprite->getAnchorPoint().equals(ccp(0.5, 0.5)));
        EXPECT_EQ(sprite->getTexture(), CCTextureCache::sharedTextureCache()->addImage(c.name));
        EXPECT_EQ(sprite->getTexture()->retainCount(), 2u) << "the cache and the sprite";
    }
}

TEST_F(SpriteTest, InitWithTextureTakesTheTexturesSizeAndHoldsIt) {
    const std::string png = encodePng(7, 2, pattern(7, 2));
    const struct {
        const char* what;
        std::string data;
        CCSize size;
    } cases[] = {{"image", png, CCSizeMake(7, 2)}, {"undecodable data: empty texture", "junk", CCSizeZero}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCImage* image = new CCImage();
        std::string data = c.data;
        image->initWithImageData(&data[0], static_cast<int>(data.size()));
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addUIImage(image, c.what);
        image->release();

        CCSprite* sprite = new CCSprite();
        ASSERT_TRUE(sprite->initWithTexture(texture));
        EXPECT_TRUE(sprite->getContentSize().equals(c.size));
        EXPECT_EQ(texture->retainCount(), 2u);
        sprite->release();
        EXPECT_EQ(texture->retainCount(), 1u);
    }
    CCSprite* sprite = new CCSprite();
    EXPECT_FALSE(sprite->initWithTexture(nullptr));
    sprite->release();
    EXPECT_EQ(CCSprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, CreateWithSpriteFrameNameUsesTheFramesRectOrGivesNullOnAMiss) {
    write(bundle() + "sheet.png", encodePng(16, 8, pattern(16, 8)));
    CCTexture2D* sheet = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
    ASSERT_NE(sheet, nullptr);
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(sheet, CCRectMake(4, 0, 10, 6)), "card_back.png");

    CCSprite* sprite = CCSprite::createWithSpriteFrameName("card_back.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), sheet);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSizeMake(10, 6)));
    EXPECT_EQ(sprite->getTextureRect().origin.x, 4);

    EXPECT_EQ(CCSprite::createWithSpriteFrameName("card_front.png"), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrameName(""), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrameName(nullptr), nullptr);
}

TEST_F(SpriteTest, FadesChangeTheOpacityOfSpritesAndLabels) {
    write(bundle() + "bar.png", encodePng(2, 2, pattern(2, 2)));
    CCNode* targets[] = {CCSprite::create("bar.png"), CCLabelTTF::create("x", "Arial", 20)};
    for (CCNode* target : targets) {
        ASSERT_NE(target, nullptr);
        CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(target);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->getOpacity(), 255);
        CCFadeOut* out = CCFadeOut::create(1.0f);
        out->startWithTarget(target);
        out->update(1.0f);
        EXPECT_EQ(rgba->getOpacity(), 0);
        CCFadeIn* in = CCFadeIn::create(1.0f);
        in->startWithTarget(target);
        in->update(0.5f);
        EXPECT_NEAR(rgba->getOpacity(), 127, 1);
    }
}

}  // namespace
