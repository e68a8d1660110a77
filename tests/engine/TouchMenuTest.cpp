/*
 * Checks how points map through node transforms, how the touch dispatcher passes targeted touches
 * to delegates, and how a menu inside a scaled dialog turns taps into item callbacks. Recorder
 * logs each call as name, phase, touch id and whole x. take() returns that log and clears it, so a
 * whole exchange is compared as one string. The menu tests build the scene in SetUp and start it
 * with run(), which hands it to the director and steps two frames; only after that do they expect
 * taps to reach the menu.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DirectorFrames.h"
#include "CCDirector.h"
#include "ImageFixtures.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDelegate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

std::string describe(const CCPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

void expectNear(const CCPoint& actual, const CCPoint& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what << ": " << describe(actual);
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what << ": " << describe(actual);
}

// Returns a node from CCNode::create with every transform input set. Tests drain the pool
// afterwards to free such nodes.
CCNode* node(const CCPoint& position, const CCPoint& anchor, const CCSize& size, float scaleX, float scaleY) {
    CCNode* n = CCNode::create();
    n->setPosition(position);
    n->setAnchorPoint(anchor);
    n->setContentSize(size);
    n->setScaleX(scaleX);
    n->setScaleY(scaleY);
    return n;
}

// A point maps to its parent as position + scale x (local - anchor in points). For the child at
// local (0, 0), that is (10 + 0.5 x (0 - 20), 20 + 1 x (0 - 10)) = (0, 10) in root, and then (100
// + 2 x 0, 50 + 2 x 10) = (100, 70) in the world.
TEST(NodeTransformTest, PointsGoThroughPositionAnchorScaleAndTheParentChain) {
    CCNode* root = node(ccp(100, 50), ccp(0, 0), CCSizeMake(200, 100), 2, 2);
    CCNode* child = node(ccp(10, 20), ccp(0.5, 0.5), CCSizeMake(40, 20), 0.5, 1);
    CCNode* grandchild = node(ccp(5, 5), ccp(0.5, 0.5), CCSizeMake(10, 10), 3, 3);
    // With the anchor ignored for position, (5, 5) places the corner, and scaling still happens
    // about the anchor (5, 5). Local (0, 0) goes to 5 + 5 + 3 x (0 - 5) = -5 in the child, then to
    // (10 + 0.5 x (-25), 20 - 15) = (-2.5, 5) in root, and to (95, 60) in the world.
    grandchild->ignoreAnchorPointForPosition(true);
    root->addChild(child);
    child->addChild(grandchild);

    const struct {
        const char* what;
        CCNode* node;
        CCPoint local;
        CCPoint world;
    } cases[] = {
        {"root origin", root, ccp(0, 0), ccp(100, 50)},
        {"root corner, scaled", root, ccp(200, 100), ccp(500, 250)},
        {"child lower-left: anchor at its position", child, ccp(0, 0), ccp(100, 70)},
        {"child upper-right", child, ccp(40, 20), ccp(140, 110)},
        {"child anchor point", child, ccp(20, 10), ccp(120, 90)},
        {"grandchild placed by its corner, scaled about its centre", grandchild, ccp(5, 5), ccp(110, 90)},
        {"grandchild lower-left", grandchild, ccp(0, 0), ccp(95, 60)},
    };
    for (const auto& c : cases) {
        expectNear(c.node->convertToWorldSpace(c.local), c.world, std::string(c.what) + " to world");
        expectNear(c.node->convertToNodeSpace(c.world), c.local, std::string(c.what) + " to node");
    }
    root->release();
    CCAutoreleasePool::sharedPool()->drain();
}

TEST(NodeTransformTest, BoundingBoxIsTheNodesRectangleInItsParent) {
    // The box is the content rectangle mapped into the parent. 40 x 20 at scale (0.5, 1) becomes
    // 20 x 20 centred on (10, 20), so its origin is (0, 10). A scale of -1 makes the 10-wide box
    // run from -10 to 0, and its width stays positive.
    const struct {
        const char* what;
        CCNode* node;
        CCRect box;
    } cases[] = {
        {"anchored at the centre, scaled", node(ccp(10, 20), ccp(0.5, 0.5), CCSizeMake(40, 20), 0.5, 1),
         CCRectMake(0, 10, 20, 20)},
        {"mirrored", node(ccp(0, 0), ccp(0, 0), CCSizeMake(10, 5), -1, 1), CCRectMake(-10, 0, 10, 5)},
        {"empty", node(ccp(7, 8), ccp(0.5, 0.5), CCSizeZero, 1, 1), CCRectMake(7, 8, 0, 0)},
    };
    for (const auto& c : cases) {
        const CCRect box = c.node->boundingBox();
        expectNear(box.origin, c.box.origin, c.what);
        expectNear(ccp(box.size.width, box.size.height), ccp(c.box.size.width, c.box.size.height), c.what);
    }
    CCAutoreleasePool::sharedPool()->drain();
}

// A zero x scale cannot be inverted: convertToNodeSpace gives NaN for x on the parent and on its
// child, while y stays finite. The test expects containsPoint to reject such a point.
TEST(NodeTransformTest, NoPointMapsIntoANodeScaledToZero) {
    CCNode* parent = node(ccp(10, 10), ccp(0, 0), CCSizeMake(10, 10), 0, 1);
    CCNode* child = node(ccp(1, 1), ccp(0, 0), CCSizeMake(5, 5), 1, 1);
    parent->addChild(child);
    for (CCNode* n : {parent, child}) {
        const CCPoint p = n->convertToNodeSpace(ccp(10, 10));
        EXPECT_TRUE(std::isnan(p.x));
        EXPECT_FALSE(std::isnan(p.y));
        EXPECT_FALSE(CCRectMake(0, 0, 10, 10).containsPoint(p));
    }
    // The forward direction still works: (3, 3) becomes (4, 4) in the parent, whose zero x scale
    // collapses x to 10, while y becomes 10 + 4 = 14.
    expectNear(child->convertToWorldSpace(ccp(3, 3)), ccp(10, 14), "to world");
    CCAutoreleasePool::sharedPool()->drain();
}

// A targeted handler that logs what it hears.
class Recorder : public CCObject, public CCTouchDelegate {
public:
    // claims is what ccTouchBegan returns, and it decides whether this recorder keeps receiving
    // the touch. onBegan runs inside ccTouchBegan, so a test can change the delegates in the
    // middle of a dispatch.
    Recorder(std::string name, std::vector<std::string>* log, bool claims = true)
        : m_name(std::move(name)), m_log(log), m_claims(claims) {}

    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        note("began", touch);
        if (onBegan)
            onBegan();
        return m_claims;
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
    void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }

    std::function<void()> onBegan;

private:
    void note(const char* what, CCTouch* touch) {
        m_log->push_back(m_name + " " + what + " " + std::to_string(touch->getID()) + " " +
                         std::to_string(static_cast<int>(touch->getLocation().x)));
    }
    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_claims;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "; ") + line;
    return out;
}

class TouchDispatcherTest : public ::testing::Test {
protected:
    // Delegates are removed before the recorders are released, so the dispatcher's references go
    // first and each reference from new is the last one.
    void TearDown() override {
        dispatcher->removeAllDelegates();
        for (Recorder* r : recorders)
            r->release();
    }
    Recorder* add(const char* name, int priority, bool swallows, bool claims = true) {
        Recorder* r = new Recorder(name, &log, claims);
        recorders.push_back(r);
        dispatcher->addTargetedDelegate(r, priority, swallows);
        return r;
    }
    // The log since the last call.
    std::string take() {
        std::string out = joined(log);
        log.clear();
        return out;
    }

    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    std::vector<std::string> log;
    std::vector<Recorder*> recorders;
};

// Lower numbers are asked first, and equal numbers in the order added: b(-10), a(0), a2(0), c(5),
// d(10). b and a2 decline, a claims without swallowing, and c claims and swallows, so d never
// hears of touch 3. Moves and ends then go only to the claimers, a and c.
TEST_F(TouchDispatcherTest, HandlersSeeTouchesByPriorityAndOnlyClaimersFollowThem) {
    add("a", 0, false);
    add("b", -10, false, false);
    add("c", 5, true);
    add("d", 10, false);
    add("a2", 0, false, false);

    dispatcher->handleTouchBegan(3, ccp(1, 0));
    EXPECT_EQ(take(), "b began 3 1; a began 3 1; a2 began 3 1; c began 3 1") << "c swallows what it claims";
    dispatcher->handleTouchMoved(3, ccp(2, 0));
    dispatcher->handleTouchEnded(3, ccp(4, 0));
    EXPECT_EQ(take(), "a moved 3 2; c moved 3 2; a ended 3 4; c ended 3 4");
    dispatcher->handleTouchMoved(3, ccp(5, 0));
    dispatcher->handleTouchEnded(3, ccp(5, 0));
    EXPECT_EQ(take(), "") << "the touch is over";

    dispatcher->handleTouchBegan(1, ccp(7, 0));
    dispatcher->handleTouchBegan(1, ccp(8, 0));
    dispatcher->handleTouchCancelled(1, ccp(9, 0));
    EXPECT_EQ(take(), "b began 1 7; a began 1 7; a2 began 1 7; c began 1 7; a cancelled 1 9; c cancelled 1 9")
        << "a second began of a touch that is down is ignored";
}

TEST_F(TouchDispatcherTest, HandlersMayComeAndGoDuringATouch) {
    Recorder* a = add("a", 0, false);
    Recorder* b = add("b", 1, false);
    // The count of 2 is the reference from new plus the one the dispatcher takes on registration.
    // It falls back to 1 once the recorder is removed, as checked for b and later for a.
    EXPECT_EQ(a->retainCount(), 2u) << "held while registered";
    // While a handles the begin, b is removed before its priority comes up, and late at -1 is
    // added after its turn has already passed.
    a->onBegan = [&] {
        dispatcher->removeDelegate(b);
        add("late", -1, false);
    };
    dispatcher->handleTouchBegan(0, ccp(1, 0));
    dispatcher->handleTouchEnded(0, ccp(1, 0));
    EXPECT_EQ(take(), "a began 0 1; a ended 0 1") << "b left before its turn; late joins for later touches";
    EXPECT_EQ(b->retainCount(), 1u);

    // a removes itself after claiming: it still logs its begin, but the end goes only to late,
    // which is asked before a because of its priority of -1.
    a->onBegan = [&] { dispatcher->removeDelegate(a); };
    dispatcher->dispatchTap(ccp(2, 0));
    EXPECT_EQ(take(), "late began 0 2; a began 0 2; late ended 0 2") << "a gave up the touch it claimed";
    EXPECT_EQ(a->retainCount(), 1u);
}

// Touch 0 is still down, so the tap takes another id, here 1, and its begin and end both arrive
// before touch 0 ends.
TEST_F(TouchDispatcherTest, TapsUseAnIdThatIsNotDown) {
    add("a", 0, false);
    dispatcher->handleTouchBegan(0, ccp(1, 0));
    dispatcher->dispatchTap(ccp(2, 0));
    dispatcher->handleTouchEnded(0, ccp(1, 0));
    EXPECT_EQ(take(), "a began 0 1; a began 1 2; a ended 1 2; a ended 0 1");
}

// Calls back into a counter; the dialog of the update screen is such a target.
class Target : public CCObject {
public:
    void onSure(CCObject* sender) { senders.push_back(sender); }
    std::vector<CCObject*> senders;
};

// A dialog as the update screen shows it: centred in a running scene, scaled by 0.8, a menu at its origin
// holding a 100 x 40 button at (0, -100) with a caption. The button covers x 440 to 520, y 224 to 256 of
// the window.
class MenuTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        write(bundle() + "res/ui/btn.png", encodePng(100, 40, pattern(100, 40)));
        write(bundle() + "res/ui/btn_on.png", encodePng(100, 40, pattern(100, 40)));
        write(bundle() + "res/ui/caption.png", encodePng(30, 10, pattern(30, 10)));

        // As the update screen: a layer at (0, 0) in a scene, both covering the window.
        scene = CCScene::create();
        CCLayer* layer = CCLayer::create();
        scene->addChild(layer);
        dialog = CCNode::create();
        // Button extent traced: the button centre is dialog point (0, -100), which at scale 0.8
        // lands at (480, 320 - 80) = (480, 240). Its 100 x 40 size scales to 80 x 32, giving x 440
        // to 520 and y 224 to 256.
        dialog->setPosition(480, 320);
        dialog->setScale(0.8f);
        button = CCMenuItemImage::create("res/ui/btn.png", "res/ui/btn_on.png", &target,
                                         menu_selector(Target::onSure));
        button->addChild(CCSprite::create("res/ui/caption.png"));
        button->setPosition(0, -100);
        menu = CCMenu::create(button, NULL);
        menu->setPosition(0, 0);
        dialog->addChild(menu);
        layer->addChild(dialog);
    }
    void TearDown() override {
        stepper.reset();  // the scene goes before the resources it was made from
        ResourceTest::TearDown();
    }
    void frames(int count) { stepper->frames(count); }
    void run() {
        director->runWithScene(scene);
        frames(2);
    }
    CCTouchDispatcher* touches() { return director->getTouchDispatcher(); }

    std::unique_ptr<DirectorFrames> stepper = std::make_unique<DirectorFrames>();
    CCDirector* director = CCDirector::sharedDirector();
    Target target;
    CCScene* scene = nullptr;
    CCNode* dialog = nullptr;
    CCMenuItemImage* button = nullptr;
    CCMenu* menu = nullptr;
};

TEST_F(MenuTest, ATapOnAnItemActivatesItAndATapBesideItDoesNot) {
    run();
    // The taps sit just inside and just outside each edge. 441 and 519 hit, while 439 and 530
    // miss. y 258 is above the top, and (480, 320) is the dialog centre, where no item lies.
    const struct {
        CCPoint tap;
        bool activates;
    } cases[] = {
        {ccp(480, 240), true},  {ccp(441, 225), true},  {ccp(519, 255), true},  {ccp(530, 240), false},
        {ccp(439, 240), false}, {ccp(480, 258), false}, {ccp(480, 320), false}, {ccp(0, 0), false},
    };
    for (const auto& c : cases) {
        target.senders.clear();
        touches()->dispatchTap(c.tap);
        frames(1);
        ASSERT_EQ(target.senders.size(), c.activates ? 1u : 0u) << describe(c.tap);
        if (c.activates) {
            EXPECT_EQ(target.senders[0], button);
        }
    }
}

TEST_F(MenuTest, OnlyARunningVisibleMenuTakesTouches) {
    touches()->dispatchTap(ccp(480, 240));
    EXPECT_TRUE(target.senders.empty()) << "the scene has not entered yet";

    run();
    touches()->dispatchTap(ccp(480, 240));
    EXPECT_EQ(target.senders.size(), 1u);

    dialog->setVisible(false);
    touches()->dispatchTap(ccp(480, 240));
    dialog->setVisible(true);
    button->setEnabled(false);
    touches()->dispatchTap(ccp(480, 240));
    button->setEnabled(true);
    EXPECT_EQ(target.senders.size(), 1u) << "hidden dialog, disabled button";

    // menu is retained so it can still be inspected after removal. A count of 1 then means the
    // parent and the dispatcher both let go, leaving only this reference, which is released at the
    // end.
    menu->retain();
    menu->removeFromParentAndCleanup(true);
    touches()->dispatchTap(ccp(480, 240));
    EXPECT_EQ(target.senders.size(), 1u) << "the menu left the scene";
    EXPECT_EQ(menu->retainCount(), 1u) << "the dispatcher let go of it";
    menu->release();
}

TEST_F(MenuTest, AnItemLooksPressedWhileTheTouchIsOnItAndActivatesOnlyWhenTheTouchEndsThere) {
    run();
    CCNode* normal = button->getNormalImage();
    CCNode* pressed = button->getSelectedImage();
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);
    auto looksPressed = [&] { return pressed->isVisible() && !normal->isVisible() && button->isSelected(); };
    EXPECT_FALSE(looksPressed());

    touches()->handleTouchBegan(0, ccp(480, 240));
    EXPECT_TRUE(looksPressed());
    // x 600 is outside 440 to 520, so moving there unselects the item, and (500, 250) selects it
    // again; the look follows the touch while it lasts.
    touches()->handleTouchMoved(0, ccp(600, 240));
    EXPECT_FALSE(looksPressed());
    touches()->handleTouchMoved(0, ccp(500, 250));
    EXPECT_TRUE(looksPressed());
    touches()->handleTouchEnded(0, ccp(600, 240));
    EXPECT_FALSE(looksPressed());
    EXPECT_TRUE(target.senders.empty()) << "ended beside the item";

    // As the swallowing test shows, the menu does not take a touch that begins off its items, so
    // ending this touch on the button does nothing.
    touches()->handleTouchBegan(0, ccp(600, 240));
    touches()->handleTouchEnded(0, ccp(480, 240));
    EXPECT_TRUE(target.senders.empty()) << "began beside the item";

    touches()->handleTouchBegan(0, ccp(480, 240));
    touches()->handleTouchCancelled(0, ccp(480, 240));
    EXPECT_FALSE(looksPressed());
    EXPECT_TRUE(target.senders.empty()) << "cancelled";
}

TEST_F(MenuTest, TheMenuSwallowsTouchesOnItsItemsOnly) {
    std::vector<std::string> log;
    Recorder* below = new Recorder("below", &log);
    // below is registered before the scene runs, at priority 0 and swallowing. The menu is still
    // asked first, so a tap on the button never reaches below.
    touches()->addTargetedDelegate(below, 0, true);
    run();

    touches()->dispatchTap(ccp(480, 240));
    EXPECT_EQ(target.senders.size(), 1u);
    EXPECT_EQ(joined(log), "") << "the menu comes first and swallows";
    // (100, 100) is off the button, so the menu declines and below receives the tap as touch 0 at
    // x 100.
    touches()->dispatchTap(ccp(100, 100));
    EXPECT_EQ(joined(log), "below began 0 100; below ended 0 100");

    touches()->removeDelegate(below);
    below->release();
}

TEST_F(MenuTest, AMenuStartsAtTheWindowCentreAndItsItemsAreItsChildren) {
    CCMenuItem* plain = CCMenuItem::create(&target, menu_selector(Target::onSure));
    plain->setContentSize(CCSizeMake(20, 20));
    CCMenu* centred = CCMenu::create(plain, NULL);
    EXPECT_TRUE(centred->getPosition().equals(ccp(480, 320)));
    EXPECT_TRUE(centred->getContentSize().equals(CCSizeMake(960, 640)));
    EXPECT_EQ(plain->getParent(), centred);
    EXPECT_EQ(CCMenu::create()->getChildrenCount(), 0u);
    EXPECT_EQ(button->getChildrenCount(), 3u) << "normal and pressed images, the caption";
    EXPECT_TRUE(button->getContentSize().equals(CCSizeMake(100, 40)));
    // centred is added straight to the scene, so its item sits near (480, 320), well away from the
    // dialog's button at y 240. The tap at (489, 329) lies within the 20 x 20 item.
    scene->addChild(centred);
    run();

    touches()->dispatchTap(ccp(489, 329));
    ASSERT_EQ(target.senders.size(), 1u);
    EXPECT_EQ(target.senders[0], plain);
}

TEST_F(MenuTest, AButtonWhoseImagesAreMissingIsEmptyAndCannotBePressed) {
    CCMenuItemImage* ghost =
        CCMenuItemImage::create("res/none.png", "res/none_on.png", &target, menu_selector(Target::onSure));
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->getContentSize().equals(CCSizeZero));
    EXPECT_EQ(ghost->getNormalImage(), nullptr);
    // (0, 100) in the menu maps to (480, 320 + 0.8 x 100) = (480, 400) in the window, the very
    // point tapped, so only the zero size keeps the item from activating.
    ghost->setPosition(0, 100);
    menu->addChild(ghost);
    run();
    touches()->dispatchTap(ccp(480, 400));
    EXPECT_TRUE(target.senders.empty());
}

}  // namespace
