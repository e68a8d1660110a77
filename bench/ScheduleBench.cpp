// Work found by target, at 10,000 and 100,000 items: script one-shot schedules on as many targets with one
// function, and on one node with as many functions, scheduled and fired in a frame; update entries scheduled
// and unscheduled, as quick requests do; actions started on as many nodes and stopped; 20,000 wrapped nodes
// destroyed at a frame's end beside that many live script schedules. per_item is the time per item (per node
// for the last): it stays about the same from the first row of a pair to the second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "EngineScriptCore.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace cocos2d;

namespace {

// A fresh script engine with a running scene, a node in it, a function f and the director's scheduler.
void startScripts() {
    CCDirector::sharedDirector()->purgeDirector();
    engineScriptCore()->reset();
    engineScriptCore()->evalString(
        "var scene = cc.Scene.create(), node = cc.Node.create(); scene.addChild(node);"
        "cc.Director.getInstance().runWithScene(scene);"
        "var scheduler = cc.Director.getInstance().getScheduler(), fired = 0;"
        "function f() { ++fired; }");
    CCDirector::sharedDirector()->mainLoop();
}

void countItems(benchmark::State& state, int64_t items) {
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(items),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs the script `body` of a loop over i from 0 to the item count in a fresh engine, then one frame.
void scheduleAndFire(benchmark::State& state, const std::string& body) {
    const std::string schedule = "for (var i = 0; i < " + std::to_string(state.range(0)) + "; ++i) " + body;
    for (auto _ : state) {
        state.PauseTiming();
        startScripts();
        state.ResumeTiming();
        engineScriptCore()->evalString(schedule.c_str());
        CCDirector::sharedDirector()->mainLoop();
    }
    countItems(state, state.range(0));
}

void BM_ScriptOneShotSchedulesOnDistinctTargets(benchmark::State& state) {
    scheduleAndFire(state, "scheduler.scheduleCallbackForTarget({}, f, 0, 0)");
}

void BM_ScriptOneShotSchedulesOfDistinctFunctionsOnOneNode(benchmark::State& state) {
    scheduleAndFire(state, "node.scheduleOnce(function () { ++fired; }, 0)");
}

void BM_UpdatesScheduledAndUnscheduled(benchmark::State& state) {
    std::vector<CCObject*> targets(static_cast<size_t>(state.range(0)));
    for (CCObject*& target : targets) {
        target = new CCObject();
    }
    CCScheduler* scheduler = new CCScheduler();
    for (auto _ : state) {
        for (CCObject* target : targets) {
            scheduler->scheduleUpdateForTarget(target, 0, false);
        }
        for (CCObject* target : targets) {
            scheduler->unscheduleAllForTarget(target);
        }
    }
    scheduler->release();
    for (CCObject* target : targets) {
        target->release();
    }
    countItems(state, state.range(0));
}

void BM_ActionsStartedAndStoppedOnDistinctNodes(benchmark::State& state) {
    CCActionManager* manager = new CCActionManager();
    std::vector<CCNode*> nodes(static_cast<size_t>(state.range(0)));
    for (CCNode*& node : nodes) {
        node = new CCNode();
        node->setActionManager(manager);
    }
    for (auto _ : state) {
        for (CCNode* node : nodes) {
            node->runAction(CCMoveTo::create(1, ccp(100, 0)));
        }
        for (CCNode* node : nodes) {
            node->stopAllActions();
        }
        state.PauseTiming();
        CCAutoreleasePool::sharedPool()->drain();
        state.ResumeTiming();
    }
    for (CCNode* node : nodes) {
        node->release();
    }
    manager->release();
    countItems(state, state.range(0));
}

void BM_WrappedNodesDestroyedBesideLiveSchedules(benchmark::State& state) {
    const int kNodes = 20000;
    const std::string schedule = "for (var i = 0; i < " + std::to_string(state.range(0)) +
                                 "; ++i) scheduler.scheduleCallbackForTarget({}, f, 1000)";
    const std::string wrap = "for (var i = 0; i < " + std::to_string(kNodes) + "; ++i) cc.Node.create()";
    for (auto _ : state) {
        state.PauseTiming();
        startScripts();
        engineScriptCore()->evalString(schedule.c_str());
        engineScriptCore()->evalString(wrap.c_str());
        state.ResumeTiming();
        CCAutoreleasePool::sharedPool()->drain();  // as at a frame's end
    }
    countItems(state, kNodes);
}

}  // namespace

BENCHMARK(BM_ScriptOneShotSchedulesOnDistinctTargets)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptOneShotSchedulesOfDistinctFunctionsOnOneNode)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdatesScheduledAndUnscheduled)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionsStartedAndStoppedOnDistinctNodes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedNodesDestroyedBesideLiveSchedules)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
