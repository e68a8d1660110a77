#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DirectorFrames.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"

using namespace cocos2d;

namespace {

// A node that writes its draws into a log, counts its schedule calls and reports its destruction.
class Probe : public CCNode {
public:
    explicit Probe(std::string name = "", std::vector<std::string>* log = nullptr, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_log(log), m_destroyed(destroyed) {}
    ~Probe() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void draw() override {
        if (m_log)
            m_log->push_back(m_name);
    }
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }

    int updates = 0;
    int ticks = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

class NodeTest : public ::testing::Test {
protected:
    void frames(int count) { stepper.frames(count); }

    DirectorFrames stepper;
    // A running scene, entered in its first frame.
    CCScene* runningScene() {
        CCScene* scene = CCScene::create();
        director->runWithScene(scene);
        frames(1);
        return scene;
    }

    CCDirector* director = CCDirector::sharedDirector();
};

TEST_F(NodeTest, FactoriesGiveAutoreleasedNodesWithTheirSizeAndAnchor) {
    ASSERT_TRUE(director->getWinSize().equals(CCSizeMake(960, 640)));
    const struct {
        const char* what;
        std::function<CCNode*()> create;
        CCSize size;
        CCPoint anchor;
    } cases[] = {
        {"node", [] { return CCNode::create(); }, CCSizeMake(0, 0), ccp(0, 0)},
        {"scene", [] { return CCScene::create(); }, CCSizeMake(960, 640), ccp(0.5, 0.5)},
        {"layer", [] { return CCLayer::create(); }, CCSizeMake(960, 640), ccp(0.5, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCAutoreleasePool* pool = CCAutoreleasePool::sharedPool();
        const size_t pooled = pool->size();
        CCNode* node = c.create();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->retainCount(), 1u);
        EXPECT_EQ(pool->size(), pooled + 1);
        EXPECT_TRUE(node->getContentSize().equals(c.size));
        EXPECT_TRUE(node->getAnchorPoint().equals(c.anchor));
        EXPECT_TRUE(node->getPosition().equals(CCPointZero));
        EXPECT_EQ(node->getScale(), 1.0f);
        EXPECT_TRUE(node->isVisible());
        EXPECT_FALSE(node->isRunning());
    }
}

TEST_F(NodeTest, VisitDrawsInZOrderThenOrderOfAddition) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int>> children;  // name, z order
        const char* drawn;
    } cases[] = {
        {"equal z: later children on top", {{"a", 0}, {"b", 0}, {"c", 0}}, "root a b c"},
        {"negative z below the parent", {{"a", 1}, {"b", -1}, {"c", 0}, {"d", -1}}, "b d root c a"},
        {"higher z added first", {{"a", 2}, {"b", 1}, {"c", 2}}, "root b a c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        Probe* root = new Probe("root", &log);
        for (const auto& child : c.children) {
            Probe* p = new Probe(child.first, &log);
            root->addChild(p, child.second);
            p->release();
        }
        root->visit();
        EXPECT_EQ(joined(log), c.drawn);
        root->release();
    }
}

TEST_F(NodeTest, ReorderingAndHidingChangeWhatIsDrawn) {
    std::vector<std::string> log;
    Probe* root = new Probe("root", &log);
    Probe* a = new Probe("a", &log);
    Probe* b = new Probe("b", &log);
    Probe* under = new Probe("a1", &log);
    root->addChild(a);
    root->addChild(b);
    a->addChild(under);

    a->setZOrder(0);  // a new place among equals: on top
    root->visit();
    EXPECT_EQ(joined(log), "root b a a1");

    log.clear();
    a->setVisible(false);  // hides its children too
    root->visit();
    EXPECT_EQ(joined(log), "root b");

    for (Probe* p : {under, b, a, root})
        p->release();
}

TEST_F(NodeTest, GetChildByTagReturnsTheFirstChildAddedWithTheTag) {
    const struct {
        int firstZ;
        int secondZ;
    } cases[] = {{0, 0}, {5, 0}, {0, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.firstZ << ", " << c.secondZ);
        CCNode* parent = new CCNode();
        CCNode* first = CCNode::create();
        CCNode* second = CCNode::create();
        parent->addChild(CCNode::create(), 0, 1);
        parent->addChild(first, c.firstZ, 999);
        parent->addChild(second, c.secondZ, 999);
        EXPECT_EQ(parent->getChildByTag(999), first);
        EXPECT_EQ(parent->getChildByTag(7), nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 3u);
        parent->release();
    }
}

TEST_F(NodeTest, RemovingAChildGivesUpOnlyTheParentsReference) {
    const struct {
        const char* what;
        std::function<void(CCNode* parent, CCNode* child)> remove;
    } cases[] = {
        {"removeChild with cleanup", [](CCNode* p, CCNode* c) { p->removeChild(c, true); }},
        {"removeChild without cleanup", [](CCNode* p, CCNode* c) { p->removeChild(c, false); }},
        {"removeFromParentAndCleanup", [](CCNode*, CCNode* c) { c->removeFromParentAndCleanup(true); }},
        {"removeAllChildrenWithCleanup", [](CCNode* p, CCNode*) { p->removeAllChildrenWithCleanup(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool keptDestroyed = false, ownedDestroyed = false;
        CCNode* parent = new CCNode();
        Probe* kept = new Probe("kept", nullptr, &keptDestroyed);  // the caller holds it too
        Probe* owned = new Probe("owned", nullptr, &ownedDestroyed);
        parent->addChild(kept);
        parent->addChild(owned);
        owned->release();
        EXPECT_EQ(kept->retainCount(), 2u);

        c.remove(parent, kept);
        EXPECT_FALSE(keptDestroyed);
        EXPECT_EQ(kept->retainCount(), 1u);
        EXPECT_EQ(kept->getParent(), nullptr);
        const std::vector<CCNode*>& left = parent->getChildren();
        EXPECT_EQ(std::count(left.begin(), left.end(), kept), 0);

        parent->release();  // takes whatever children are left with it
        EXPECT_TRUE(ownedDestroyed);
        EXPECT_FALSE(keptDestroyed);
        kept->release();
        EXPECT_TRUE(keptDestroyed);
    }
}

TEST_F(NodeTest, ChildrenWithAParentOrAncestorsAreRefused) {
    CCNode* root = new CCNode();
    CCNode* middle = new CCNode();
    CCNode* leaf = new CCNode();
    CCNode* other = new CCNode();
    root->addChild(middle);
    middle->addChild(leaf);

    other->addChild(leaf);  // has a parent
    leaf->addChild(root);   // an ancestor
    leaf->addChild(leaf);   // itself
    leaf->addChild(nullptr);

    EXPECT_EQ(leaf->getParent(), middle);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(leaf->getChildrenCount(), 0u);
    EXPECT_EQ(leaf->retainCount(), 2u);
    EXPECT_EQ(root->retainCount(), 1u);
    for (CCNode* n : {other, leaf, middle, root})
        n->release();
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    CCNode* root = new CCNode();
    CCNode* child = CCNode::create();
    CCNode* grandchild = CCNode::create();
    root->addChild(child);
    child->addChild(grandchild);

    root->onEnter();
    for (CCNode* n : {root, child, grandchild})
        EXPECT_TRUE(n->isRunning());

    CCNode* late = CCNode::create();
    grandchild->addChild(late);  // a running parent enters it
    EXPECT_TRUE(late->isRunning());

    child->retain();
    child->removeFromParentAndCleanup(false);  // leaves the running tree
    for (CCNode* n : {child, grandchild, late})
        EXPECT_FALSE(n->isRunning());
    EXPECT_TRUE(root->isRunning());

    root->addChild(child);
    child->release();
    EXPECT_TRUE(late->isRunning());
    root->onExit();
    for (CCNode* n : {root, child, grandchild, late})
        EXPECT_FALSE(n->isRunning());
    root->release();
}

TEST_F(NodeTest, SchedulesRunOnlyWhileTheNodeIsInTheRunningScene) {
    CCScene* scene = runningScene();
    Probe* p = new Probe();
    p->scheduleUpdate();
    p->schedule(schedule_selector(Probe::tick));
    frames(3);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(p->ticks, 0);

    scene->addChild(p);
    frames(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(p->ticks, 2);

    p->removeFromParentAndCleanup(false);  // paused, still scheduled
    frames(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(p->ticks, 2);

    scene->addChild(p);
    frames(1);
    EXPECT_EQ(p->updates, 3);
    EXPECT_EQ(p->ticks, 3);

    p->unschedule(schedule_selector(Probe::tick));
    frames(1);
    EXPECT_EQ(p->updates, 4);
    EXPECT_EQ(p->ticks, 3);
    p->unscheduleAllSelectors();
    frames(1);
    EXPECT_EQ(p->updates, 4);
    p->release();
}

TEST_F(NodeTest, CleanupStopsActionsAndSchedulesOfTheWholeSubtree) {
    CCScene* scene = runningScene();
    Probe* parent = new Probe();
    Probe* child = new Probe();
    parent->addChild(child);
    child->release();
    scene->addChild(parent);
    for (Probe* p : {parent, child}) {
        p->scheduleUpdate();
        p->schedule(schedule_selector(Probe::tick), 0.5f);
        p->runAction(CCMoveTo::create(1.0f, ccp(100, 100)));
    }

    parent->removeFromParentAndCleanup(true);
    CCScheduler* scheduler = director->getScheduler();
    for (Probe* p : {parent, child}) {
        EXPECT_EQ(p->numberOfRunningActions(), 0u);
        EXPECT_FALSE(scheduler->hasUpdate(p));
        EXPECT_FALSE(scheduler->isScheduled(schedule_selector(Probe::tick), p));
    }
    // Back in the scene, nothing of the old schedules or actions comes back.
    scene->addChild(parent);
    frames(40);
    EXPECT_EQ(parent->updates + child->updates + parent->ticks + child->ticks, 0);
    EXPECT_TRUE(child->getPosition().equals(CCPointZero));
    EXPECT_EQ(child->retainCount(), 1u);  // only the parent's left
    parent->release();
}

TEST_F(NodeTest, LayerSubclassesEnterThroughTheLayer) {
    struct Screen : CCLayer {
        Screen() { init(); }
        void onEnter() override {
            CCLayer::onEnter();
            enteredRunning = isRunning();
        }
        bool enteredRunning = false;
    };
    CCScene* scene = CCScene::create();
    Screen* screen = new Screen();
    scene->addChild(screen);
    screen->release();
    EXPECT_TRUE(screen->getContentSize().equals(director->getWinSize()));
    director->runWithScene(scene);
    frames(1);
    EXPECT_TRUE(screen->enteredRunning);
}

}  // namespace
