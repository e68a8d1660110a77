// Package steps on a 50 MB zip of 2,000 files. The asset manager's worker: unpacking through `uncompress`
// over the files of an earlier unpack beside `unzip -qo` of the same archive; the same with a root
// "version.zelvo", whose unpacking flushes the file system first, beside `unzip -qo && sync -f`; the
// journal's own part of an unpacking over an earlier one, and the flush's own part after an unpacking;
// and downloading the archive from a loopback server through `downLoad` beside `curl -o`. The package loader end to end, from the request to its script callback: the zip
// into an empty folder and over the files of an earlier unpack, beside `curl -o` then `unzip -qo` (and
// the removal of the saved file) doing the same; and a 1 MB gzip text package beside zlib's one-call
// inflate of the same bytes. Times are wall-clock per run; each row of the system carries `vs_tool`, the
// tool's time per run divided by the system's (above 1: the system is faster), measured just before.
// The loader is polled every 0.1 ms rather than once a frame, so a row shows the work, not the frame rate.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <minizip/zip.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "LoopbackHttpServer.h"
#include "ZPackageLoader.h"
#include "ZScriptBridge.h"
#include "assets-manager/AssetsManager.h"
#include "assets-manager/UnpackJournal.h"
#include "cocoa/CCAutoreleasePool.h"
#include "platform/linux/CCFileUtilsIOS.h"

namespace fs = std::filesystem;
using cocos2d::extension::AssetsManager;

namespace {

const int kFiles = 2000;
const size_t kFileBytes = 43 * 1024;  // deflates to 58 %: an archive of about 50 MB
const size_t kTextMemberBytes = 1000000;

// Bytes from a 16-letter alphabet: about four bits of entropy each, which deflate brings to 58 %.
std::string makeContent(std::mt19937& rng) {
    std::string data(kFileBytes, '\0');
    for (char& c : data)
        c = static_cast<char>('a' + rng() % 16);
    return data;
}

// Word-like text with numbers, deflated into one gzip member of about kTextMemberBytes.
std::string makeTextMember(std::mt19937& rng) {
    static const char* const kWords[] = {"card ", "player ", "table ",   "deals ",  "round ", "score ",
                                         "hand ", "wins ",   "{\"id\":", ",\"n\":", "}\n"};
    z_stream z = {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string member(2 * kTextMemberBytes, '\0');
    z.next_out = reinterpret_cast<Bytef*>(&member[0]);
    z.avail_out = static_cast<uInt>(member.size());
    std::string block;
    while (z.total_out < kTextMemberBytes) {
        block.clear();
        while (block.size() < 65536)
            block += std::string(kWords[rng() % 11]) + std::to_string(rng() % 100000) + " ";
        z.next_in = reinterpret_cast<Bytef*>(&block[0]);
        z.avail_in = static_cast<uInt>(block.size());
        deflate(&z, Z_NO_FLUSH);
    }
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    member.resize(z.total_out);
    deflateEnd(&z);
    return member;
}

std::string fileName(int i) {
    return "res/part" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bin";
}

class Package {
public:
    Package() {
        root_ = (fs::temp_directory_path() / "assets-bench-XXXXXX").string();
        if (mkdtemp(&root_[0]) == nullptr)
            std::abort();
        archive_ = root_ + "/package.zip";
        versionedArchive_ = root_ + "/versioned.zip";
        writeArchive(archive_, false);
        writeArchive(versionedArchive_, true);
        std::ifstream in(archive_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        bytes_ = bytes.str();
        httplib::Server& routes = server_.routes();
        routes.Get("/kpt/bench/package.zip", [this](const httplib::Request&, httplib::Response& res) {
            answerInPieces(res, bytes_, "application/zip");
        });
        std::mt19937 rng(7);
        text_ = makeTextMember(rng);
        routes.Get("/kpt/bench/text.gz", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(text_, "application/octet-stream");
        });
        server_.start();
    }
    ~Package() { fs::remove_all(root_); }

    const std::string& archive() const { return archive_; }
    // The same files and a root "version.zelvo" after them.
    const std::string& versionedArchive() const { return versionedArchive_; }
    size_t size() const { return bytes_.size(); }
    std::string url() const { return server_.url("/kpt/bench/package.zip"); }
    std::string textUrl() const { return server_.url("/kpt/bench/text.gz"); }
    const std::string& text() const { return text_; }
    // An empty folder of that name under the bench's root.
    std::string folder(const std::string& name) const {
        const std::string path = root_ + "/" + name;
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }

private:
    static void writeArchive(const std::string& path, bool withVersion) {
        std::mt19937 rng(42);
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        const auto add = [zip](const std::string& name, const std::string& data) {
            zip_fileinfo info = {};
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(zip);
        };
        for (int i = 0; i < kFiles; ++i)
            add(fileName(i), makeContent(rng));
        if (withVersion)
            add("version.zelvo", "1.1\n");
        if (zipClose(zip, nullptr) != ZIP_OK)
            std::abort();
    }

    std::string root_;
    std::string archive_;
    std::string versionedArchive_;
    std::string bytes_;
    std::string text_;
    LoopbackHttpServer server_;
};

Package* gPackage = nullptr;
double gToolSecondsPerRun = 0;

// Runs `step` once per iteration; returns the wall-clock seconds per run.
template <typename Step>
double measure(benchmark::State& state, Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError("run failed");
            break;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gPackage->size()));
    state.SetLabel(std::to_string(gPackage->size() / 1000000) + " MB");
    return spent.count() / std::max<benchmark::IterationCount>(state.iterations(), 1);
}

// As measure, with `prepare` before each step and outside its time (manual timing).
template <typename Prepare, typename Step>
double measureEach(benchmark::State& state, size_t bytes, Prepare prepare, Step step) {
    double spent = 0;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = step();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        spent += took.count();
        if (!ok) {
            state.SkipWithError("run failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    return spent / std::max<benchmark::IterationCount>(state.iterations(), 1);
}

bool runTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string unzipCommand(const std::string& archive, const std::string& folder) {
    return "unzip -qo " + archive + " -d " + folder;
}

// Over the files of an earlier unpack of the same archive.
void BM_UnzipCommand(benchmark::State& state) {
    const std::string target = gPackage->folder("unzip");
    const std::string command = unzipCommand(gPackage->archive(), target);
    runTool(command);
    gToolSecondsPerRun = measure(state, [&] { return runTool(command); });
}

// `archive` through the asset manager's `uncompress`, over the files of an earlier unpack of it.
double uncompressOverEarlierUnpack(benchmark::State& state, const std::string& archive) {
    const std::string storage = gPackage->folder("uncompress");
    fs::copy_file(archive, storage + "/" + AssetsManager::kTemporaryPackageName);
    AssetsManager manager(nullptr, nullptr, storage.c_str());
    manager.uncompress();
    return measure(state, [&] { return manager.uncompress(); });
}

void BM_Uncompress(benchmark::State& state) {
    state.counters["vs_tool"] = gToolSecondsPerRun / uncompressOverEarlierUnpack(state, gPackage->archive());
}

void BM_UnzipThenSyncCommand(benchmark::State& state) {
    const std::string target = gPackage->folder("unzip");
    const std::string command = unzipCommand(gPackage->versionedArchive(), target) + " && sync -f " + target;
    runTool(command);
    gToolSecondsPerRun = measure(state, [&] { return runTool(command); });
}

// With a root version file: every file flushed before it goes in.
void BM_UncompressWithVersion(benchmark::State& state) {
    state.counters["vs_tool"] =
        gToolSecondsPerRun / uncompressOverEarlierUnpack(state, gPackage->versionedArchive());
}

// The journal's own part of an unpacking over an earlier one: each of the 2,000 files kept under a second
// link before it is replaced, each folder looked at, and the journal dropped at the end.
void BM_JournalOverEarlierUnpack(benchmark::State& state) {
    const std::string folder = gPackage->folder("journal") + "/";
    runTool(unzipCommand(gPackage->archive(), folder));
    const double seconds = measure(state, [&] {
        cocos2d::extension::UnpackJournal journal(folder);
        bool ok = journal.open();
        for (int i = 0; ok && i < kFiles; ++i) {
            const std::string name = fileName(i);
            ok = journal.recordFolder("res") && journal.recordFolder(name.substr(0, name.rfind('/'))) &&
                 journal.recordFile(name);
        }
        return journal.commit() && ok;
    });
    state.counters["per_file_us"] = seconds * 1e6 / kFiles;
}

// The flush's own part: one flush of the file system right after an unpacking has written its files.
void BM_FlushAfterUnpack(benchmark::State& state) {
    const std::string folder = gPackage->folder("flush");
    const std::string unzip = unzipCommand(gPackage->archive(), folder);
    measureEach(
        state, gPackage->size(), [&] { runTool(unzip); },
        [&] {
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const bool flushed = fd >= 0 && syncfs(fd) == 0;
            close(fd);
            return flushed;
        });
}

void BM_CurlCommand(benchmark::State& state) {
    const std::string command = "curl -sf -o " + gPackage->folder("curl") + "/package.zip " + gPackage->url();
    gToolSecondsPerRun = measure(state, [&] { return runTool(command); });
}

void BM_DownLoad(benchmark::State& state) {
    AssetsManager manager(gPackage->url().c_str(), nullptr, gPackage->folder("download").c_str());
    cocos2d::CCScheduler* scheduler = cocos2d::CCDirector::sharedDirector()->getScheduler();
    const double seconds = measure(state, [&] {
        const bool ok = manager.downLoad();
        scheduler->update(0);  // the frame that hands the progress messages over
        return ok;
    });
    state.counters["vs_tool"] = gToolSecondsPerRun / seconds;
}

void emptyFolder(const std::string& path) {
    for (const auto& e : fs::directory_iterator(path))
        fs::remove_all(e.path());
}

std::string gCallback;  // the last script callback, by its function name

// The one loader, over a Documents folder of the bench, its callbacks caught at the script bridge.
ZPackageLoader* benchLoader() {
    static ZPackageLoader* loader = [] {
        auto* files = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
        files->setDocumentsPath(gPackage->folder("documents"));
        ZScriptBridge::setEvaluator([](const char* text) { gCallback = text; });
        ZScriptBridge::setFunctionCaller(
            [](const char* name, const std::vector<ZScriptBridge::Argument>&) { gCallback = name; });
        return ZPackageLoader::getInstance();
    }();
    return loader;
}

std::string loaderFolder() {
    benchLoader();
    return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + "tmpdir";
}

// From the request to the callback of success.
bool loadPackage(bool text) {
    ZPackageLoader* loader = benchLoader();
    gCallback.clear();
    const std::string url = text ? gPackage->textUrl() : gPackage->url();
    if (!(text ? loader->addToDownLoadWithSuffix(url.c_str(), ZPackageLoader::kPackageKindText)
               : loader->addToDownLoad(url.c_str(), ZPackageLoader::kPackageKindZip)))
        return false;
    cocos2d::CCScheduler* scheduler = cocos2d::CCDirector::sharedDirector()->getScheduler();
    // The transfer's own time limit ends every request within 10 seconds.
    while (gCallback.empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        scheduler->update(1.0f / 60);
    }
    cocos2d::CCAutoreleasePool::sharedPool()->drain();
    return gCallback.rfind(text ? "ZPackageLoaderManagerGotFile" : "ZPackageLoaderManagerZipFinished", 0) ==
           0;
}

std::string curlThenUnzip(const std::string& folder) {
    const std::string saved = folder + "/package.zip";
    return "curl -sf -o " + saved + " " + gPackage->url() + " && unzip -qo " + saved + " -d " + folder +
           " && rm " + saved;
}

void BM_CurlUnzipIntoEmptyFolder(benchmark::State& state) {
    const std::string folder = gPackage->folder("tool");
    gToolSecondsPerRun = measureEach(
        state, gPackage->size(), [&] { emptyFolder(folder); },
        [&] { return runTool(curlThenUnzip(folder)); });
}

void BM_PackageLoaderIntoEmptyFolder(benchmark::State& state) {
    const std::string folder = loaderFolder();
    const double seconds = measureEach(
        state, gPackage->size(), [&] { emptyFolder(folder); }, [] { return loadPackage(false); });
    state.counters["vs_tool"] = gToolSecondsPerRun / seconds;
}

void BM_CurlUnzipOverEarlierUnpack(benchmark::State& state) {
    const std::string folder = gPackage->folder("tool");
    runTool(curlThenUnzip(folder));
    gToolSecondsPerRun = measureEach(
        state, gPackage->size(), [] {}, [&] { return runTool(curlThenUnzip(folder)); });
}

void BM_PackageLoaderOverEarlierUnpack(benchmark::State& state) {
    emptyFolder(loaderFolder());
    loadPackage(false);
    const double seconds = measureEach(
        state, gPackage->size(), [] {}, [] { return loadPackage(false); });
    state.counters["vs_tool"] = gToolSecondsPerRun / seconds;
}

void BM_ZlibInflateText(benchmark::State& state) {
    std::string member = gPackage->text();
    std::vector<unsigned char> out(64 * member.size());
    gToolSecondsPerRun = measureEach(
        state, member.size(), [] {},
        [&] {
            z_stream z = {};
            inflateInit2(&z, 15 + 16);
            z.next_in = reinterpret_cast<Bytef*>(&member[0]);
            z.avail_in = static_cast<uInt>(member.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END;
            inflateEnd(&z);
            return ok;
        });
}

void BM_TextPackage(benchmark::State& state) {
    const double seconds = measureEach(
        state, gPackage->text().size(), [] {}, [] { return loadPackage(true); });
    state.counters["vs_tool"] = gToolSecondsPerRun / seconds;
}

BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_UnzipThenSyncCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_UncompressWithVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_JournalOverEarlierUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FlushAfterUnpack)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DownLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlUnzipIntoEmptyFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_PackageLoaderIntoEmptyFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_CurlUnzipOverEarlierUnpack)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_PackageLoaderOverEarlierUnpack)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_ZlibInflateText)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_TextPackage)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("no_proxy", "127.0.0.1", 1);
    Package package;
    gPackage = &package;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
