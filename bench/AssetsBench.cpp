// The asset manager's worker steps on a 50 MB package: unpacking an archive of 2,000 files through
// `uncompress` beside `unzip -qo` of the same archive, and downloading it from a loopback server through
// `downLoad` beside `curl -o`. Times are wall-clock per run; each manager row carries `vs_tool`, the
// tool's time per run divided by the manager's (above 1: the manager is faster), measured just before.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "assets-manager/AssetsManager.h"

namespace fs = std::filesystem;
using cocos2d::extension::AssetsManager;

namespace {

const int kFiles = 2000;
const size_t kFileBytes = 43 * 1024;  // deflates to 58 %: an archive of about 50 MB

// Bytes from a 16-letter alphabet: about four bits of entropy each, which deflate brings to 58 %.
std::string makeContent(std::mt19937& rng) {
    std::string data(kFileBytes, '\0');
    for (char& c : data)
        c = static_cast<char>('a' + rng() % 16);
    return data;
}

class Package {
public:
    Package() {
        root_ = (fs::temp_directory_path() / "assets-bench-XXXXXX").string();
        if (mkdtemp(&root_[0]) == nullptr)
            std::abort();
        archive_ = root_ + "/package.zip";
        writeArchive();
        std::ifstream in(archive_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        bytes_ = bytes.str();
        server_.Get("/kpt/bench/package.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(bytes_.size(), "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(bytes_.data() + offset,
                                                           std::min<size_t>(length, 1 << 16));
                                     });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Package() {
        server_.stop();
        thread_.join();
        fs::remove_all(root_);
    }

    const std::string& archive() const { return archive_; }
    size_t size() const { return bytes_.size(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kpt/bench/package.zip"; }
    // An empty folder of that name under the bench's root.
    std::string folder(const std::string& name) const {
        const std::string path = root_ + "/" + name;
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }

private:
    void writeArchive() {
        std::mt19937 rng(42);
        zipFile zip = zipOpen(archive_.c_str(), APPEND_STATUS_CREATE);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name =
                "res/part" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bin";
            const std::string data = makeContent(rng);
            zip_fileinfo info = {};
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(zip);
        }
        if (zipClose(zip, nullptr) != ZIP_OK)
            std::abort();
    }

    std::string root_;
    std::string archive_;
    std::string bytes_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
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

bool runTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_UnzipCommand(benchmark::State& state) {
    const std::string target = gPackage->folder("unzip");
    const std::string command = "unzip -qo " + gPackage->archive() + " -d " + target;
    gToolSecondsPerRun = measure(state, [&] { return runTool(command); });
}

void BM_Uncompress(benchmark::State& state) {
    const std::string storage = gPackage->folder("uncompress");
    fs::copy_file(gPackage->archive(), storage + "/" + AssetsManager::kTemporaryPackageName);
    AssetsManager manager(nullptr, nullptr, storage.c_str());
    const double seconds = measure(state, [&] { return manager.uncompress(); });
    state.counters["vs_tool"] = gToolSecondsPerRun / seconds;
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

BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DownLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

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
