#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CCDirector.h"
#include "DirectorFrames.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "ImageFixtures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "textures/CCTexture2D.h"

using namespace cocos2d;
using namespace cocos2d::extension;
using namespace fixtures;

namespace {

class ExtensionsTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        write(bundle() + "res/ui_loading_frame.png", encodePng(187, 43, pattern(187, 43)));
        write(bundle() + "res/image/VUI/search_form.png", encodePng(60, 30, pattern(60, 30)));
    }
    void TearDown() override {
        CCAutoreleasePool::sharedPool()->drain();
        ResourceTest::TearDown();
    }
};

TEST_F(ExtensionsTest, Scale9SpriteTakesThePreferredSizeOfTheProgressFrame) {
    CCScale9Sprite* frame = CCScale9Sprite::create("res/ui_loading_frame.png", CCRectMake(0, 0, 187, 43),
                                                   CCRectMake(20, 20, 147, 3));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getPreferredSize().equals(CCSizeMake(187, 43)));
    EXPECT_EQ(frame->getCapInsets().size.width, 147);
    const int width = 200;
    frame->setContentSize(CCSizeMake(width + 27, 43));
    EXPECT_TRUE(frame->getPreferredSize().equals(CCSizeMake(227, 43)));
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSizeMake(187, 43)));
    frame->setPosition(0, 0);
    const CCRect box = frame->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -113.5f) << "centred on its position";
    EXPECT_FLOAT_EQ(box.origin.y, -21.5f);

    CCScale9Sprite* whole = CCScale9Sprite::create("res/image/VUI/search_form.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->getPreferredSize().equals(CCSizeMake(60, 30)));

    EXPECT_EQ(CCScale9Sprite::create("res/none.png"), nullptr);
    EXPECT_EQ(CCScale9Sprite::create(nullptr), nullptr);
}

TEST_F(ExtensionsTest, EditBoxKeepsItsPropertiesAndItsTextAsUtf8) {
    CCEditBox* box =
        CCEditBox::create(CCSizeMake(300, 40), CCScale9Sprite::create("res/image/VUI/search_form.png"));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->getText(), "");
    box->setFontColor(ccRED);
    box->setPlaceHolder("输入名字");
    box->setReturnType(kKeyboardReturnTypeDefault);
    box->setTag(999);
    EXPECT_EQ(box->getFontColor().r, 255);
    EXPECT_EQ(box->getFontColor().g, 0);
    EXPECT_STREQ(box->getPlaceHolder(), "输入名字");
    EXPECT_EQ(box->getReturnType(), 0);
    EXPECT_TRUE(box->getContentSize().equals(CCSizeMake(300, 40)));
    ASSERT_NE(box->getBackgroundSprite(), nullptr);
    EXPECT_TRUE(box->getBackgroundSprite()->getPreferredSize().equals(CCSizeMake(300, 40)));
    EXPECT_EQ(box->getBackgroundSprite()->getParent(), box);

    CCEditBox* bare = CCEditBox::create(CCSizeZero, nullptr);
    ASSERT_NE(bare, nullptr) << "a box without a background is still a box";
    EXPECT_EQ(bare->getChildrenCount(), 0u);
}

TEST_F(ExtensionsTest, EditBoxTextIsCutToTheMaximumLengthInCharacters) {
    const struct {
        int maxLength;
        const char* typed;
        const char* kept;
    } cases[] = {
        {10, "hello", "hello"},
        {10, "0123456789abc", "0123456789"},
        {4, "张三丰大侠", "张三丰大"},  // 12 of 15 bytes
        {3, "a张b三", "a张b"},
        {2, "😀😀😀", "😀😀"},
        {0, "no limit at all", "no limit at all"},
        {-1, "张三丰", "张三丰"},
        {5, "", ""},
        {5, nullptr, ""},
    };
    for (const auto& c : cases) {
        CCEditBox* box = CCEditBox::create(CCSizeMake(100, 20), nullptr);
        box->setMaxLength(c.maxLength);
        box->setText(c.typed);
        EXPECT_EQ(std::string(box->getText()), c.kept) << c.maxLength << " " << (c.typed ? c.typed : "null");
    }
}

}  // namespace

namespace {

TEST_F(ExtensionsTest, TypedTextGoesToTheTappedBoxElseToTheLastOneMade) {
    auto stepper = std::make_unique<DirectorFrames>();
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    // Boxes anchored at their centres: (100, 100) to (300, 140) and (100, 300) to (300, 340).
    CCEditBox* upper =
        CCEditBox::create(CCSizeMake(200, 40), CCScale9Sprite::create("res/image/VUI/search_form.png"));
    upper->setPosition(200, 320);
    CCEditBox* lower = CCEditBox::create(CCSizeMake(200, 40), nullptr);
    lower->setPosition(200, 120);
    scene->addChild(upper);
    scene->addChild(lower);
    director->runWithScene(scene);
    stepper->frames(2);

    EXPECT_EQ(CCEditBox::typingTarget(), lower) << "the last one made";
    const struct {
        CCPoint tap;
        CCEditBox* target;
    } taps[] = {
        {ccp(150, 330), upper},
        {ccp(400, 120), upper},
        {ccp(299, 101), lower},
        {ccp(200, 200), lower},
    };
    for (const auto& t : taps) {
        director->getTouchDispatcher()->dispatchTap(t.tap);
        EXPECT_EQ(CCEditBox::typingTarget(), t.target) << t.tap.x << "," << t.tap.y;
    }

    lower->removeFromParentAndCleanup(true);
    stepper->frames(1);
    EXPECT_EQ(CCEditBox::typingTarget(), nullptr) << "the focused box went, and it was the last one made";
    stepper.reset();
}

}  // namespace
