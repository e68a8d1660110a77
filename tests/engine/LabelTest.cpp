#include <gtest/gtest.h>

#include <string>

#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelTTF.h"

using namespace cocos2d;

namespace {

class LabelTest : public ::testing::Test {
protected:
    void TearDown() override { CCAutoreleasePool::sharedPool()->drain(); }
};

TEST_F(LabelTest, KeepsItsUtf8TextByteForByte) {
    CCLabelTTF* label = CCLabelTTF::create("", "Arial", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "");
    const char* texts[] = {"正在检查资源版本...", "下载37%...", "更新失败，请检查网络设置！", "plain", ""};
    for (const char* text : texts) {
        label->setString(text);
        EXPECT_EQ(std::string(label->getString()), text);
    }
    label->setString(nullptr);
    EXPECT_STREQ(label->getString(), "");
    EXPECT_STREQ(CCLabelTTF::create(nullptr, nullptr, 12)->getString(), "");
}

TEST_F(LabelTest, KeepsHowTheTextIsSet) {
    CCLabelTTF* title = CCLabelTTF::create("发现新资源啦", "Verdana", 24);
    title->setColor(ccc3(0, 0, 0));
    title->enableStroke(ccc3(255, 255, 255), 1.0f);
    EXPECT_STREQ(title->getFontName(), "Verdana");
    EXPECT_EQ(title->getFontSize(), 24);
    EXPECT_EQ(title->getColor().r + title->getColor().g + title->getColor().b, 0);
    EXPECT_TRUE(title->isStrokeEnabled());
    EXPECT_EQ(title->getStrokeColor().g, 255);
    EXPECT_EQ(title->getStrokeSize(), 1.0f);
    EXPECT_TRUE(title->getAnchorPoint().equals(ccp(0.5, 0.5)));

    CCLabelTTF* message = CCLabelTTF::create("约有3.5M数据需要下载，是否继续?", "Verdana", 24);
    EXPECT_FALSE(message->isStrokeEnabled());
    message->setDimensions(CCSizeMake(500, 0));
    message->setHorizontalAlignment(kCCTextAlignmentCenter);
    CCLabelTTF* same =
        CCLabelTTF::create(message->getString(), "Verdana", 24, CCSizeMake(500, 0), kCCTextAlignmentCenter);
    for (CCLabelTTF* label : {message, same}) {
        EXPECT_TRUE(label->getDimensions().equals(CCSizeMake(500, 0)));
        EXPECT_TRUE(label->getContentSize().equals(CCSizeMake(500, 0)));
        EXPECT_EQ(label->getHorizontalAlignment(), kCCTextAlignmentCenter);
    }
    EXPECT_EQ(
        CCLabelTTF::create("x", "Arial", 20, CCSizeZero, kCCTextAlignmentRight)->getHorizontalAlignment(),
        kCCTextAlignmentRight);
}

}  // namespace
