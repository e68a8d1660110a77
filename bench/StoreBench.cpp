// The query result text of a 100,000-row table (an integer, a float and two short texts per row):
// TempManager::query on the encrypted game database, the same query stepped through the wrapper without
// building text, and `sqlite3 -json` on an unencrypted copy of the table (a process of its own, start-up
// included). Times are wall-clock, since sqlite3 works in another process; rates are rows per second and
// bytes_per_second counts the text produced.

#include <stdio.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CppSQLite3.h"
#include "TempManager.h"
#include "platform/linux/CCFileUtilsIOS.h"

namespace {

const int kRows = 100000;
const char kQuery[] = "SELECT id, ratio, name, tag FROM hero";
const char kFill[] =
    "CREATE TABLE hero(id INTEGER, ratio REAL, name TEXT, tag TEXT);"
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000)"
    " INSERT INTO hero SELECT x, x * 0.37, 'hero' || (x % 997), 'tag-' || (x * 7 % 10007) FROM n;";

// The bundle, Documents folder and plain copy, made once for the process.
class Fixture {
public:
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "store_bench_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ + "/bundle");
        auto* files = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
        files->setBundleRoot(root_ + "/bundle");
        files->setDocumentsPath(root_ + "/Documents");
        {
            CppSQLite3DB game;
            game.open((root_ + "/bundle/game_enc.db").c_str());
            game.execDML(kFill);
            CppSQLite3DB config;
            config.open((root_ + "/bundle/config_enc.db").c_str());
        }
        sqlite3* plain = nullptr;
        if (sqlite3_open(plainPath().c_str(), &plain) != SQLITE_OK ||
            sqlite3_exec(plain, kFill, nullptr, nullptr, nullptr) != SQLITE_OK) {
            abort();
        }
        sqlite3_close(plain);
        store_ = std::make_unique<TempManager>();
    }
    ~Fixture() { std::filesystem::remove_all(root_); }

    TempManager& store() { return *store_; }
    std::string plainPath() const { return root_ + "/plain.db"; }

private:
    std::string root_;
    std::unique_ptr<TempManager> store_;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_TempManagerQuery(benchmark::State& state) {
    TempManager& store = fixture().store();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = store.query(kQuery);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

// Reads every value as the text builder does, without writing any text.
void BM_WrapperStepOnly(benchmark::State& state) {
    fixture();
    CppSQLite3DB db;
    db.open((cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + "game_enc.db").c_str());
    for (auto _ : state) {
        size_t sum = 0;
        for (CppSQLite3Query q = db.execQuery(kQuery); !q.eof(); q.nextRow()) {
            for (int i = 0; i < q.numFields(); ++i) {
                sum += static_cast<size_t>(q.fieldDataType(i));
                const char* value = q.fieldValue(i);
                sum += value ? static_cast<unsigned char>(value[0]) : 0;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Sqlite3Json(benchmark::State& state) {
    const std::string command = "sqlite3 -json '" + fixture().plainPath() + "' '" + kQuery + "'";
    std::string text;
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        text.clear();
        char buffer[1 << 16];
        for (size_t n; out && (n = fread(buffer, 1, sizeof buffer, out)) > 0;) {
            text.append(buffer, n);
        }
        if (!out || pclose(out) != 0 || text.empty()) {
            state.SkipWithError("sqlite3 -json failed (is Debian's sqlite3 installed?)");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_TempManagerQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WrapperStepOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Json)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
