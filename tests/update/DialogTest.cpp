#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "UpdateImages.h"
#include "UpdateTestSupport.h"
#include "ZDialog.h"
#include "ZProgressBarNode.h"
#include "label_nodes/CCLabelTTF.h"
#include "menu_nodes/CCMenu.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;
using cocos2d::extension::CCScale9Sprite;

namespace update_test {
namespace {

class Confirmations : public ZDialogDelegateProtocol {
public:
    void onSure() override { ++sure; }
    void onCancel() override { ++cancel; }
    int sure = 0;
    int cancel = 0;
};

typedef UpdateTest DialogTest;

TEST_F(DialogTest, TitleAndMessageSitOnTheScaledBackgroundAboveTheConfirmButton) {
    ZDialog* dialog = ZDialog::create("发现新资源啦", "约有0.1M数据需要下载，是否继续?", 24);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getChildrenCount(), 2u);
    EXPECT_FLOAT_EQ(dialog->getContentSize().width, 0);

    CCSprite* background = dynamic_cast<CCSprite*>(dialog->getChildren()[0]);
    ASSERT_NE(background, nullptr) << "the background comes first, so the menu lies on top";
    expectPoint(background->getPosition(), 0, 0, "background");
    expectPoint(background->getAnchorPoint(), 0.5f, 0.5f, "background anchor");
    EXPECT_FLOAT_EQ(background->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 0.8f);
    ASSERT_EQ(background->getChildrenCount(), 2u);

    const struct {
        const char* text;
        CCPoint position;
        CCPoint anchor;
        CCSize dimensions;
    } labels[] = {
        {"发现新资源啦", ccp(250, 300), ccp(0, 0), CCSizeMake(0, 0)},
        {"约有0.1M数据需要下载，是否继续?", ccp(312, 240), ccp(0.5f, 1), CCSizeMake(500, 0)},
    };
    for (size_t i = 0; i < 2; ++i) {
        CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(background->getChildren()[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getString(), labels[i].text);
        EXPECT_STREQ(label->getFontName(), "Verdana");
        EXPECT_FLOAT_EQ(label->getFontSize(), 24);
        expectPoint(label->getPosition(), labels[i].position.x, labels[i].position.y, labels[i].text);
        expectPoint(label->getAnchorPoint(), labels[i].anchor.x, labels[i].anchor.y, labels[i].text);
        EXPECT_FLOAT_EQ(label->getDimensions().width, labels[i].dimensions.width);
        EXPECT_FLOAT_EQ(label->getDimensions().height, 0);
        const ccColor3B colour = label->getColor();
        EXPECT_EQ(colour.r + colour.g + colour.b, 0) << "black text";
        EXPECT_TRUE(label->isStrokeEnabled());
        EXPECT_FLOAT_EQ(label->getStrokeSize(), 1.0f);
        EXPECT_EQ(label->getStrokeColor().r & label->getStrokeColor().g & label->getStrokeColor().b, 255);
    }
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(background->getChildren()[1])->getHorizontalAlignment(),
              kCCTextAlignmentCenter);

    CCMenu* menu = dynamic_cast<CCMenu*>(dialog->getChildren()[1]);
    ASSERT_NE(menu, nullptr);
    expectPoint(menu->getPosition(), 0, 0, "menu");
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    CCMenuItemImage* button = dynamic_cast<CCMenuItemImage*>(menu->getChildren()[0]);
    ASSERT_NE(button, nullptr);
    expectPoint(button->getPosition(), 0, -100, "button");
    ASSERT_NE(button->getNormalImage(), nullptr);
    ASSERT_NE(button->getSelectedImage(), nullptr);
    CCSprite* caption = dynamic_cast<CCSprite*>(button->getChildren().back());
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption, button->getNormalImage());
    ASSERT_NE(caption, button->getSelectedImage());
    expectPoint(caption->getPosition(), 100, 40, "caption");
}

TEST_F(DialogTest, EveryTapOnTheButtonTellsTheDelegateAndNothingElse) {
    CCScene* scene = CCScene::create();
    ZDialog* dialog = ZDialog::create("t", "m", 24);
    dialog->setPosition(ccp(480, 320));
    scene->addChild(dialog);
    CCDirector::sharedDirector()->replaceScene(scene);
    frame();
    CCMenuItem* button = childOfType<CCMenuItem>(childOfType<CCMenu>(dialog));
    const CCPoint onButton = dialog->convertToWorldSpace(button->getPosition());
    EXPECT_FLOAT_EQ(onButton.y, 220);

    // Without a delegate the press is only logged.
    testing::internal::CaptureStdout();
    CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(onButton);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("sure callback"), std::string::npos);

    Confirmations confirmations;
    dialog->setDelegate(&confirmations);
    for (int i = 0; i < 3; ++i)
        CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(onButton);
    CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(ccp(480, 320));
    EXPECT_EQ(confirmations.sure, 3);
    EXPECT_EQ(confirmations.cancel, 0);
    EXPECT_EQ(dialog->getParent(), scene) << "the dialog stays until its owner removes it";
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogTest, BarOf200HasAFrame227By43CentredOnItsOriginWithBarAndLightAtTheLeft) {
    ZProgressBarNode* node = ZProgressBarNode::create(200, 0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    CCScale9Sprite* frame = dynamic_cast<CCScale9Sprite*>(node->getChildren()[0]);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 227);
    EXPECT_FLOAT_EQ(frame->getContentSize().height, 43);
    EXPECT_FLOAT_EQ(frame->getOriginalSize().width, 187);
    EXPECT_FLOAT_EQ(frame->getCapInsets().origin.x, 20);
    EXPECT_FLOAT_EQ(frame->getCapInsets().size.width, 147);
    EXPECT_FLOAT_EQ(frame->getCapInsets().size.height, 3);
    const CCRect box = frame->boundingBox();
    expectPoint(box.origin, -113.5f, -21.5f, "frame corner");

    ASSERT_EQ(frame->getChildrenCount(), 2u);
    CCSprite* bar = dynamic_cast<CCSprite*>(frame->getChildren()[0]);
    CCSprite* light = dynamic_cast<CCSprite*>(frame->getChildren()[1]);
    ASSERT_TRUE(bar != nullptr && light != nullptr);
    expectPoint(bar->getAnchorPoint(), 0, 0.5f, "bar anchor");
    expectPoint(light->getAnchorPoint(), 0, 0.5f, "light anchor");
    expectPoint(bar->getPosition(), 12, 21, "bar");
    EXPECT_FLOAT_EQ(bar->getScaleY(), 1);
}

TEST_F(DialogTest, ProgressStretchesTheBarAndMovesTheLightWithTheFractionClamped) {
    ZProgressBarNode* node = ZProgressBarNode::create(200, 0.5f);
    CCNode* frame = node->getChildren()[0];
    CCSprite* bar = static_cast<CCSprite*>(frame->getChildren()[0]);
    CCSprite* light = static_cast<CCSprite*>(frame->getChildren()[1]);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 100) << "the creation fraction is shown at once";
    EXPECT_FLOAT_EQ(light->getPositionX(), 104);

    const struct {
        float fraction;
        float scale;
    } cases[] = {{0, 0}, {1, 200}, {1.5f, 200}, {-0.2f, 0}, {0.37f, 74}, {NAN, 0}, {INFINITY, 200}};
    for (const auto& c : cases) {
        node->progress(c.fraction);
        EXPECT_FLOAT_EQ(bar->getScaleX(), c.scale) << c.fraction;
        EXPECT_FLOAT_EQ(light->getPositionX(), c.scale + 4) << c.fraction;
        EXPECT_FLOAT_EQ(light->getPositionY(), 21) << c.fraction;
    }
}

TEST_F(DialogTest, BarAndLightBlinkInStepWhileTheNodeRuns) {
    CCScene* scene = CCScene::create();
    ZProgressBarNode* node = ZProgressBarNode::create(200, 0.3f);
    CCNode* frameNode = node->getChildren()[0];
    CCSprite* bar = static_cast<CCSprite*>(frameNode->getChildren()[0]);
    CCSprite* light = static_cast<CCSprite*>(frameNode->getChildren()[1]);
    scene->addChild(node);
    CCDirector::sharedDirector()->replaceScene(scene);

    std::vector<int> opacities;
    for (int i = 0; i < 250; ++i) {
        frame();
        ASSERT_EQ(bar->getOpacity(), light->getOpacity()) << "frame " << i;
        opacities.push_back(bar->getOpacity());
    }
    // Out over one second, in over the next, and again.
    const auto faded = std::find(opacities.begin(), opacities.end(), 0);
    const auto shown = std::find(faded, opacities.end(), 255);
    const auto fadedAgain = std::find(shown, opacities.end(), 0);
    EXPECT_NEAR(faded - opacities.begin(), 60, 2);
    EXPECT_NEAR(shown - faded, 60, 2);
    EXPECT_NEAR(fadedAgain - shown, 60, 2);
    EXPECT_TRUE(std::is_sorted(opacities.begin(), faded, std::greater<int>()));
}

TEST_F(DialogTest, MissingImagesLeaveTheTextsAndTheBarsPlaceWithoutCrashing) {
    std::filesystem::remove_all(bundle_ + "/res");
    ZDialog* dialog = ZDialog::create("title", "message", 24);
    ASSERT_NE(dialog, nullptr);
    CCNode* background = dialog->getChildren()[0];
    ASSERT_EQ(background->getChildrenCount(), 2u);
    EXPECT_STREQ(static_cast<CCLabelTTF*>(background->getChildren()[1])->getString(), "message");
    EXPECT_FLOAT_EQ(background->getScale(), 0.8f);

    ZProgressBarNode* node = ZProgressBarNode::create(200, 0);
    ASSERT_NE(node, nullptr);
    CCNode* barFrame = node->getChildren()[0];
    EXPECT_FLOAT_EQ(barFrame->getContentSize().width, 227);
    EXPECT_EQ(barFrame->getChildrenCount(), 0u);
    node->progress(0.5f);

    CCScene* scene = CCScene::create();
    scene->addChild(dialog);
    scene->addChild(node);
    CCDirector::sharedDirector()->replaceScene(scene);
    frame();
    CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(ccp(0, -100));
}

// The list that the host checks a bundle against is what the screen, its bar and its dialog load.
TEST_F(DialogTest, TheListedImagesAreTheOnesTheScreenTheBarAndTheDialogLoad) {
    std::filesystem::remove_all(bundle_ + "/res");
    testing::internal::CaptureStdout();
    UpdateLayer* screen = new UpdateLayer();
    screen->onCheckUpdate(true, 0);
    screen->release();
    std::istringstream log(testing::internal::GetCapturedStdout());

    std::set<std::string> failed;
    const std::string failure = "Cocos2d: >>>>>>>>>>>>>>> CCIMAGE FAILED: ";
    for (std::string line; std::getline(log, line);) {
        if (line.compare(0, failure.size(), failure) == 0)
            failed.insert(line.substr(failure.size()));
    }
    EXPECT_EQ(failed, std::set<std::string>(std::begin(UpdateImages::kAll), std::end(UpdateImages::kAll)));
}

}  // namespace
}  // namespace update_test
