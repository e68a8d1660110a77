// A table view of 10,000 cells whose data source is a script, scrolled from the first cell to the last by a
// fixed step per frame (one cell, or one view, of 40 and 640 points). Each frame is the scroll and one
// main-loop frame. Counters: frames, cells loaded per frame (mean and most), milliseconds per frame
// (median and worst), and the reload that asks the script for every cell's size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CCDirector.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "EngineScriptCore.h"
#include "jsb_proxy.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const char kTableScript[] =
    "var loads = 0;"
    "var source = {"
    "  numberOfCellsInTableView: function () { return 10000; },"
    "  tableCellSizeForIndex: function () { return {width: 320, height: 40}; },"
    "  tableCellAtIndex: function (table, i) {"
    "    ++loads;"
    "    var cell = table.dequeueCell();"
    "    if (!cell) {"
    "      cell = new cc.TableViewCell();"
    "      var label = cc.LabelTTF.create('', 'Arial', 20); label.setTag(1); cell.addChild(label);"
    "    }"
    "    cell.getChildByTag(1).setString('card ' + i);"
    "    return cell;"
    "  }"
    "};"
    "var scene = cc.Scene.create(); cc.Director.getInstance().runWithScene(scene);"
    "var table = cc.TableView.create(source, cc.size(320, 640));"
    "table.setVerticalFillOrder(cc.TABLEVIEW_FILL_TOPDOWN);"
    "scene.addChild(table);"
    "table";

int loads() {
    JS::RootedValue value(engineScriptCore()->getGlobalContext());
    engineScriptCore()->evalString("loads", value.address());
    return value.toInt32();
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScrollScriptTableEndToEnd(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engineScriptCore()->reset();
        JS::RootedValue value(engineScriptCore()->getGlobalContext());
        engineScriptCore()->evalString(kTableScript, value.address());
        auto* table = dynamic_cast<CCTableView*>(jsb_get_native_object(value.toObjectOrNull()));
        if (!table) {
            state.SkipWithError("no table");
            return;
        }
        CCDirector::sharedDirector()->mainLoop();
        state.ResumeTiming();

        const auto reloadStart = std::chrono::steady_clock::now();
        table->reloadData();
        const double reloadMs = millisecondsSince(reloadStart);
        std::vector<double> frameMs;
        std::vector<int> loaded;
        int before = loads();
        for (float y = table->getContentOffset().y; y < 0;) {
            y = std::min(0.0f, y + step);
            const auto start = std::chrono::steady_clock::now();
            table->setContentOffset(CCPoint(0, y));
            CCDirector::sharedDirector()->mainLoop();
            frameMs.push_back(millisecondsSince(start));
            const int now = loads();
            loaded.push_back(now - before);
            before = now;
        }

        state.PauseTiming();
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        int totalLoaded = 0;
        for (int n : loaded) {
            totalLoaded += n;
        }
        state.counters["frames"] = static_cast<double>(frameMs.size());
        state.counters["loads_per_frame"] = static_cast<double>(totalLoaded) / frameMs.size();
        state.counters["most_loads"] = *std::max_element(loaded.begin(), loaded.end());
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["worst_ms"] = sorted.back();
        state.counters["reload_ms"] = reloadMs;
        CCDirector::sharedDirector()->purgeDirector();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ScrollScriptTableEndToEnd)->Arg(40)->Arg(640)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
