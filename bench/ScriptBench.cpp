// The script engine's start with every registration callback of the application, one reset, and
// evalString of a 1 MB script, each timed once per repetition: read the median row, in milliseconds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ScriptingCore.h"
#include "script/ScriptRegistrations.h"

namespace {

ScriptingCore* core() {
    static ScriptingCore* instance = [] {
        ScriptingCore* created = ScriptingCore::getInstance();
        addScriptRegistrations(created);
        return created;
    }();
    return instance;
}

// Game-script-like text: functions, object literals, loops and strings, about 1 MB.
const std::string& megabyteScript() {
    static const std::string text = [] {
        static const char kPiece[] =
            "var card%d = {id: %d, name: 'card %d', cost: %d, tags: ['a', 'b']};\n"
            "function score%d(hand) { var s = 0;"
            " for (var k = 0; k < hand.length; ++k) { s += hand[k].cost * %d; } return s; }\n";
        std::string script;
        char piece[sizeof kPiece + 64];
        for (int i = 0; script.size() < (1u << 20); ++i) {
            snprintf(piece, sizeof piece, kPiece, i, i, i, i % 10, i, i);
            script += piece;
        }
        return script;
    }();
    return text;
}

void BM_StartWithAllCallbacks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        core()->cleanup();
        state.ResumeTiming();
        core()->start();
    }
}

void BM_Reset(benchmark::State& state) {
    core()->start();
    for (auto _ : state) {
        core()->reset();
    }
}

void BM_EvalString1MB(benchmark::State& state) {
    core()->start();
    const std::string& script = megabyteScript();
    for (auto _ : state) {
        if (!core()->evalString(script.c_str())) {
            state.SkipWithError("the script failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

}  // namespace

BENCHMARK(BM_StartWithAllCallbacks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20);
BENCHMARK(BM_Reset)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20);
BENCHMARK(BM_EvalString1MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20);

BENCHMARK_MAIN();
