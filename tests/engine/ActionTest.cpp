/*
 * Tests cocos2d actions: how moves, fades, sequences and forever-repeats progress over time, how
 * actions pause on nodes that are not running, and how factory-made actions are autoreleased and
 * retained. They also check what the action manager does when a step stops, frees or moves actions
 * and targets. ActionTest gives each test its own CCScheduler and CCActionManager, with the
 * manager registered for the scheduler's updates. Time advances only through tick, which calls
 * scheduler->update(dt). adopt attaches a node to that pair and can enter it. Probe reports its
 * destruction through a flag, and Hook counts steps and stops and runs a callback on each step.
 * DirectorActionTest drives the shared director frame by frame instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "DirectorFrames.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"

using namespace cocos2d;

namespace {

// A node with an opacity that reports its destruction.
class Probe : public CCNodeRGBA {
public:
    // With no flag the destruction goes unreported; a given flag must outlive the node.
    explicit Probe(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Probe() override {
        if (m_destroyed)
            *m_destroyed = true;
    }

private:
    bool* m_destroyed;
};

// An action that runs a hook on each step, until told it is done.
class Hook : public CCAction {
public:
    explicit Hook(std::function<void(Hook*)> onStep = nullptr) : m_onStep(std::move(onStep)) {}
    // The time argument is ignored; only the number of steps is counted.
    void step(float) override {
        ++steps;
        if (m_onStep)
            m_onStep(this);
    }
    // A Hook is never done until the test sets done, so it keeps stepping on every tick until
    // then.
    bool isDone() override { return done; }
    void stop() override {
        ++stops;
        // The base stop still runs; AStepMayRemoveItselfOrStartAnother expects the target to be
        // null after it.
        CCAction::stop();
    }

    int steps = 0;
    int stops = 0;
    bool done = false;

private:
    std::function<void(Hook*)> m_onStep;
};

// Actions on a scheduler and action manager of the test's own, ticked by hand.
class ActionTest : public ::testing::Test {
protected:
    // The manager is registered unpaused at system priority, so every scheduler update reaches it.
    ActionTest() { scheduler->scheduleUpdateForTarget(manager, kCCPrioritySystem, false); }
    // The manager is unscheduled before its release, so the scheduler holds no target that is
    // being freed. The pool is drained last so that objects autoreleased during the test are
    // freed.
    ~ActionTest() override {
        scheduler->unscheduleAllForTarget(manager);
        manager->release();
        scheduler->release();
        CCAutoreleasePool::sharedPool()->drain();
    }

    // A new node of the test's world, running unless told otherwise; the caller owns the reference.
    template <typename T>
    T* adopt(T* node, bool running = true) {
        // The node uses the test's scheduler and manager, so its actions advance only on tick.
        node->setScheduler(scheduler);
        node->setActionManager(manager);
        // A node left unentered keeps its actions paused until onEnter.
        if (running)
            node->onEnter();
        return node;
    }
    void tick(float dt, int count = 1) {
        for (int i = 0; i < count; ++i)
            scheduler->update(dt);
    }

    // Both are made with one reference, owned by the fixture and released in its destructor.
    CCScheduler* scheduler = new CCScheduler();
    CCActionManager* manager = new CCActionManager();
};

TEST_F(ActionTest, MoveReachesItsTargetExactlyAfterEnoughTicksAndNotBefore) {
    // The first tick after the start is time 0; the move ends on the tick whose time reaches 0.2 s.
    const struct {
        float dt;
        int ticks;
    } cases[] = {{1.0f / 60, 13}, {1.0f / 16, 5}, {0.2f, 2}, {0.25f, 2}};
    const CCPoint start = ccp(10, 20), end = ccp(110.3, -40.7);
    // Tick n reaches the time (n-1)·dt. For dt 1/16 the times are 0, 0.0625, 0.125, 0.1875 and
    // 0.25, so the fifth tick ends the 0.2 s move. For 1/60 the thirteenth tick reaches 12/60 =
    // 0.2 s, and for 0.2 or 0.25 the second tick does.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        CCNode* node = adopt(new CCNode());
        node->setPosition(start);
        node->runAction(CCMoveTo::create(0.2f, end));
        float lastX = start.x;
        for (int i = 1; i < c.ticks; ++i) {
            tick(c.dt);
            const CCPoint& at = node->getPosition();
            EXPECT_EQ(node->numberOfRunningActions(), 1u) << "tick " << i;
            // The first tick is time 0, so the node is still at the start; after that, x must rise
            // strictly on each tick and stay short of the target.
            EXPECT_TRUE(i == 1 ? at.equals(start) : at.x > lastX && at.x < end.x)
                << "tick " << i << ": " << at.x;
            lastX = at.x;
        }
        tick(c.dt);
        // The comparison is exact, so the last step must place the node on the target itself
        // rather than near it.
        EXPECT_EQ(node->getPositionX(), end.x);
        EXPECT_EQ(node->getPositionY(), end.y);
        // A finished move is removed in the same tick that ends it.
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        node->release();
    }
}

TEST_F(ActionTest, TwoMovesOnOneNodeBothRunAndTheLaterEndsLastAndWins) {
    CCNode* node = adopt(new CCNode());
    CCMoveTo* first = CCMoveTo::create(0.25f, ccp(160, 0));
    node->runAction(first);
    tick(0.0625f, 3);
    // Three ticks reach 0.125 s, half of 0.25 s, so x is half of 160.
    ASSERT_TRUE(node->getPosition().equals(ccp(80, 0)));

    node->runAction(CCMoveTo::create(0.25f, ccp(0, 160)));  // from (80, 0)
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    // Both moves step on each tick, and the later one steps second, so its position wins. On the
    // first tick the first move has reached (120, 0), but the second, at its time 0, puts the node
    // back at (80, 0). On the next tick the first ends at (160, 0), and the second, a quarter of
    // the way, gives (60, 40).
    const CCPoint expected[] = {ccp(80, 0), ccp(60, 40), ccp(40, 80), ccp(20, 120), ccp(0, 160)};
    for (const CCPoint& p : expected) {
        tick(0.0625f);
        EXPECT_TRUE(node->getPosition().equals(p)) << node->getPositionX() << ", " << node->getPositionY();
    }
    // The first move finished a tick into the second one's run; the node counts no actions only
    // once the second has also ended.
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionTest, FadeOutThenInRepeatedForeverCyclesTheOpacity) {
    const struct {
        float dt;
        std::vector<std::pair<int, int>> opacityAtTick;
    } cases[] = {
        {0.25f,
         {{1, 255},
          {2, 191},
          {3, 128},
          {4, 64},
          {5, 0},
          {6, 64},
          {8, 191},
          {9, 255},
          {10, 191},
          {13, 0},
          {17, 255},
          {18, 191}}},
        // Time past the end of a round carries into the next: 2.25 s is 0.25 s into the second round.
        {0.375f, {{2, 159}, {4, 32}, {7, 191}, {8, 96}}},
    };
    // For dt 0.25 a round is 8 ticks: the fade out takes ticks 1 to 5, from 255 to 0, and the fade
    // in takes ticks 5 to 9, from 0 to 255. Tick 2, at 0.25 s, gives 255·0.75, which the test
    // expects as 191.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        // Bar and light, each with its own action started at the same moment, blink in step.
        Probe* bar = adopt(new Probe());
        Probe* light = adopt(new Probe());
        // Each probe gets its own action object, built by its own create call.
        for (Probe* p : {bar, light}) {
            p->runAction(CCRepeatForever::create(
                CCSequence::create(CCFadeOut::create(1.0f), CCFadeIn::create(1.0f), NULL)));
        }
        int ticks = 0;
        for (const auto& [at, opacity] : c.opacityAtTick) {
            // ticks carries over from pair to pair, so each pair only ticks on from the previous
            // tick count to its own.
            for (; ticks < at; ++ticks)
                tick(c.dt);
            EXPECT_EQ(bar->getOpacity(), opacity) << "tick " << at;
            EXPECT_EQ(light->getOpacity(), opacity) << "tick " << at;
        }
        // A forever-repeat never finishes, so it is still running after any number of ticks.
        EXPECT_EQ(bar->numberOfRunningActions(), 1u);
        for (Probe* p : {bar, light}) {
            // Stopping first drops the manager's reference, so the release frees the probe.
            p->stopAllActions();
            p->release();
        }
    }
}

TEST_F(ActionTest, SequenceRunsEachActionFromWhereTheLastLeftOff) {
    const struct {
        float dt;
        std::vector<CCPoint> positions;  // after each tick; the sequence is done after the last
    } cases[] = {
        {0.125f, {ccp(0, 0), ccp(50, 0), ccp(100, 0), ccp(100, 50), ccp(100, 100)}},
        {0.5f, {ccp(0, 0), ccp(100, 100)}},  // one tick passes over the first move entirely
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        CCNode* node = adopt(new CCNode());
        node->runAction(CCSequence::create(CCMoveTo::create(0.25f, ccp(100, 0)),
                                           CCMoveTo::create(0.25f, ccp(100, 100)), NULL));
        for (const CCPoint& p : c.positions) {
            tick(c.dt);
            EXPECT_TRUE(node->getPosition().equals(p))
                << node->getPositionX() << ", " << node->getPositionY();
        }
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        node->release();
    }
}

TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWaitForOnEnter) {
    CCNode* node = adopt(new CCNode(), false);
    node->runAction(CCMoveTo::create(0.25f, ccp(100, 0)));
    // Ten ticks of a node that is not running move nothing, yet the action is still counted.
    tick(0.125f, 10);
    EXPECT_TRUE(node->getPosition().equals(CCPointZero));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    node->onEnter();
    tick(0.125f, 2);  // time 0, then half way
    EXPECT_TRUE(node->getPosition().equals(ccp(50, 0)));
    node->onExit();
    tick(0.125f, 4);
    // While the node is away the elapsed time keeps 0.125 s, so after onEnter one more tick
    // reaches 0.25 s and ends the move.
    EXPECT_TRUE(node->getPosition().equals(ccp(50, 0)));
    node->onEnter();
    tick(0.125f);
    EXPECT_TRUE(node->getPosition().equals(ccp(100, 0)));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionTest, FactoriesAutoreleaseAndRunningRetains) {
    const struct {
        const char* what;
        std::function<CCAction*()> create;
        // pooled counts the objects each factory call autoreleases: a sequence of two adds its two
        // children, and a repeat adds its inner action.
        size_t pooled;  // the action and the actions made for it
    } cases[] = {
        {"move", [] { return CCMoveTo::create(1, ccp(1, 1)); }, 1},
        {"fade in", [] { return CCFadeIn::create(1); }, 1},
        {"fade out", [] { return CCFadeOut::create(1); }, 1},
        {"sequence", [] { return CCSequence::create(CCFadeIn::create(1), CCFadeOut::create(1), NULL); }, 3},
        {"repeat", [] { return CCRepeatForever::create(CCFadeIn::create(1)); }, 2},
    };
    CCAutoreleasePool* pool = CCAutoreleasePool::sharedPool();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pool->drain();
        CCAction* action = c.create();
        EXPECT_EQ(action->retainCount(), 1u);
        EXPECT_EQ(pool->size(), c.pooled);
        Probe* node = adopt(new Probe());
        node->runAction(action);
        pool->drain();
        // After the drain, the reference the manager took through runAction is the only one left.
        EXPECT_EQ(action->retainCount(), 1u);
        // Three ticks of 0.25 s reach 0.5 s, short of every action's length, so each case is still
        // running.
        tick(0.25f, 3);  // still running on the manager's reference
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
        node->stopAllActions();
        node->release();
    }
    // Null input gives null and creates nothing.
    EXPECT_EQ(CCSequence::create(NULL), nullptr);
    EXPECT_EQ(CCRepeatForever::create(nullptr), nullptr);
}

TEST_F(ActionTest, ANodeReleasedWhileItHasActionsLivesUntilTheyEnd) {
    bool destroyed = false;
    Probe* node = adopt(new Probe(&destroyed));
    node->runAction(CCMoveTo::create(0.25f, ccp(100, 0)));
    // After the release, only the manager's hold on its target keeps the node alive.
    node->release();
    tick(0.125f, 2);
    EXPECT_FALSE(destroyed);
    // The third tick reaches 0.25 s and ends the move; its removal drops the last reference.
    tick(0.125f);
    EXPECT_TRUE(destroyed);

    destroyed = false;
    node = adopt(new Probe(&destroyed));
    node->runAction(CCRepeatForever::create(CCFadeOut::create(1)));
    node->release();
    tick(0.5f, 3);
    EXPECT_FALSE(destroyed);
    // A forever-repeat never ends, so only removing it frees the node.
    manager->removeAllActionsFromTarget(node);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionTest, AStepMayRemoveItselfOrStartAnother) {
    CCNode* node = adopt(new CCNode());
    // Each Hook made with new carries a reference owned by the test, released at the end; the
    // manager holds its own while the hook runs.
    Hook* later = new Hook();
    // Stopping itself through its target only removes the action, and its stop is never called.
    Hook* self = new Hook([](Hook* h) { h->getTarget()->stopAction(h); });
    Hook* starter = new Hook([later](Hook* h) {
        if (h->steps == 1)
            h->getTarget()->runAction(later);
    });
    node->runAction(self);
    node->runAction(starter);
    tick(0.1f);
    EXPECT_EQ(self->steps, 1);
    EXPECT_EQ(self->stops, 0);   // removed, not stopped
    EXPECT_EQ(later->steps, 0);  // added during the tick: first steps on the next
    tick(0.1f);
    EXPECT_EQ(self->steps, 1);
    EXPECT_EQ(later->steps, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);

    starter->done = true;  // a done action is stopped once and dropped
    tick(0.1f);
    EXPECT_EQ(starter->stops, 1);
    EXPECT_EQ(starter->getTarget(), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    node->release();
    for (Hook* h : {later, self, starter})
        h->release();
}

TEST_F(ActionTest, AStepMayFreeItsTargetOrOtherTargets) {
    // own and other are children of a running parent; a hook on own runs first, then own's second
    // action, then other's action.
    const struct {
        const char* what;
        std::function<void(CCNode* own, CCNode* parent, CCNode* other)> inStep;
        bool ownStopped;
        bool ownFreed;
        bool otherFreed;
    } cases[] = {
        {"stops its own target's actions", [](CCNode* own, CCNode*, CCNode*) { own->stopAllActions(); }, true,
         false, false},
        {"removes its target from its last holder",
         [](CCNode* own, CCNode*, CCNode*) { own->removeFromParentAndCleanup(true); }, true, true, false},
        {"empties the parent",
         [](CCNode*, CCNode* parent, CCNode*) { parent->removeAllChildrenWithCleanup(true); }, true, true,
         true},
        {"frees a target stepped later",
         [](CCNode*, CCNode*, CCNode* other) { other->removeFromParentAndCleanup(true); }, false, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ownDestroyed = false, otherDestroyed = false, aliveInStep = false;
        CCNode* parent = adopt(new CCNode());
        Probe* own = adopt(new Probe(&ownDestroyed), false);
        Probe* other = adopt(new Probe(&otherDestroyed), false);
        parent->addChild(own);
        parent->addChild(other);
        own->release();
        other->release();

        Hook* hook = new Hook([&](Hook*) {
            c.inStep(own, parent, other);
            aliveInStep = !ownDestroyed;
        });
        Hook* next = new Hook();
        Hook* others = new Hook();
        own->runAction(hook);
        own->runAction(next);
        other->runAction(others);
        // In the two middle cases, the cleanup of a removed child stops its actions, so next or
        // others never steps. Each child whose parent drops it is freed by the end of the tick.
        tick(0.1f);

        EXPECT_TRUE(aliveInStep);  // a target outlives the step that lets it go
        EXPECT_EQ(next->steps, c.ownStopped ? 0 : 1);
        EXPECT_EQ(others->steps, c.otherFreed ? 0 : 1);
        EXPECT_EQ(ownDestroyed, c.ownFreed);
        EXPECT_EQ(otherDestroyed, c.otherFreed);

        if (!ownDestroyed)
            own->stopAllActions();
        if (!otherDestroyed)
            other->stopAllActions();
        parent->release();
        // Releasing the parent frees both children, whichever survived the step.
        EXPECT_TRUE(ownDestroyed && otherDestroyed);
        for (Hook* h : {hook, next, others})
            h->release();
    }
}

TEST_F(ActionTest, TargetsStepInTheOrderTheyGotTheirFirstAction) {
    std::vector<int> order;
    CCNode* nodes[3];
    Hook* hooks[4];
    for (int i = 0; i < 3; ++i)
        nodes[i] = adopt(new CCNode());
    for (int i = 0; i < 4; ++i)
        hooks[i] = new Hook([&order, i](Hook*) { order.push_back(i); });
    nodes[0]->runAction(hooks[0]);
    nodes[1]->runAction(hooks[1]);
    nodes[2]->runAction(hooks[2]);
    // The second action on nodes[0] joins that node's turn rather than making a new one.
    nodes[0]->runAction(hooks[3]);
    nodes[1]->stopAllActions();
    nodes[1]->runAction(hooks[1]);  // starts over behind the others
    tick(0.1f);
    // Within a node, actions step in the order they were added; nodes[1] steps last because it
    // started over.
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1}));
    for (CCNode* node : nodes) {
        node->stopAllActions();
        node->release();
    }
    for (Hook* h : hooks)
        h->release();
}

TEST_F(ActionTest, AnActionRunOnASecondNodeLeavesTheFirst) {
    bool firstFreed = false, secondFreed = false;
    Probe* first = adopt(new Probe(&firstFreed));
    Probe* second = adopt(new Probe(&secondFreed));
    CCMoveTo* move = CCMoveTo::create(1, ccp(100, 0));
    first->runAction(move);
    // Running the same move on a second node takes it off the first.
    second->runAction(move);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(second->numberOfRunningActions(), 1u);
    tick(0.25f, 2);
    EXPECT_EQ(first->getPositionX(), 0.0f);
    EXPECT_GT(second->getPositionX(), 0.0f);

    // The second node goes; no step may reach it through the first.
    second->cleanup();
    second->release();
    EXPECT_TRUE(secondFreed);
    tick(0.25f, 2);
    EXPECT_EQ(first->getPositionX(), 0.0f);

    // Also when the action moves over from inside its own step.
    CCNode* other = adopt(new CCNode());
    Hook* hook = new Hook([other](Hook* h) {
        if (h->steps == 1)
            other->runAction(h);
    });
    first->runAction(hook);
    tick(0.1f);
    // Moving an action to another node inside its own step does not stop it.
    EXPECT_EQ(hook->stops, 0);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(other->numberOfRunningActions(), 1u);
    tick(0.1f);
    EXPECT_EQ(hook->steps, 2);
    EXPECT_EQ(hook->getTarget(), other);
    other->stopAllActions();
    other->release();
    hook->release();
    first->release();
    EXPECT_TRUE(firstFreed);
}

TEST_F(ActionTest, AnActionInsideAnotherNeverStepsTheNodeThatTookItAfterThatNodeGoes) {
    typedef std::function<CCAction*(CCMoveTo*)> Wrap;
    const Wrap alone = [](CCMoveTo* move) { return move; };
    const Wrap inSequence = [](CCMoveTo* move) {
        return CCSequence::create(move, CCMoveTo::create(1, ccp(0, 0)), nullptr);
    };
    const Wrap repeated = [](CCMoveTo* move) { return CCRepeatForever::create(move); };
    const struct {
        const char* what;
        Wrap first, second;  // how each node runs the one move
    } cases[] = {
        {"sequence, then alone", inSequence, alone},
        {"repeat, then alone", repeated, alone},
        {"alone, then in a sequence", alone, inSequence},
        {"two sequences", inSequence, inSequence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool secondFreed = false;
        Probe* first = adopt(new Probe());
        Probe* second = adopt(new Probe(&secondFreed));
        CCMoveTo* move = CCMoveTo::create(1, ccp(100, 0));
        // Each wrapper holds the one move; the second node then takes that move, alone or inside a
        // sequence of its own.
        first->runAction(c.first(move));
        tick(0.1f, 2);
        second->runAction(c.second(move));
        tick(0.1f, 2);
        EXPECT_GT(second->getPositionX(), 0.0f);
        second->cleanup();
        second->release();
        EXPECT_TRUE(secondFreed);
        // Thirty ticks of 0.1 s take the first node's wrapper well past the 1 s move. No step may
        // reach the freed second node through the shared move.
        tick(0.1f, 30);
        first->stopAllActions();
        first->release();
    }
}

class DirectorActionTest : public ::testing::Test {
protected:
    // Each call runs one director frame through DirectorFrames.
    void frame() { frames.frame(); }

    DirectorFrames frames;
    CCDirector* director = CCDirector::sharedDirector();
};

TEST_F(DirectorActionTest, AMoveStartedBeforeTheSceneRunsWaitsForItsEntry) {
    CCScene* scene = CCScene::create();
    CCNode* cell = CCNode::create();
    scene->addChild(cell);
    cell->runAction(CCMoveTo::create(0.2f, ccp(120, 0)));
    director->runWithScene(scene);
    frame();  // the tick comes before the switch that enters the scene
    frame();  // the move's time 0
    EXPECT_TRUE(cell->getPosition().equals(CCPointZero));
    // Frames 1 to 11 after time 0 reach at most 11/60 s, short of 0.2 s, so the move is still
    // running.
    for (int i = 1; i < 12; ++i)
        frame();
    EXPECT_LT(cell->getPositionX(), 120.0f);
    EXPECT_EQ(cell->numberOfRunningActions(), 1u);
    frame();  // 12 frames of 1/60 s after time 0
    EXPECT_EQ(cell->getPositionX(), 120.0f);
    EXPECT_EQ(cell->numberOfRunningActions(), 0u);
}

}  // namespace
