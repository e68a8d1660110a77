// The two HTTP clients on loopback. A 50 MB GET through the engine's HTTP client (`CCHttpClient`) and
// through the quick request (`CCQuickHTTPRequest`), beside `curl -o FILE` and `curl -o /dev/null` of the
// same address, each with a Content-Length and without one (chunked): the eight runs take turns, round
// after round, so that a change in the machine's load meets all of them alike. The first table divides
// each client's time by curl's in the same round (below 1 the client is faster; curl's own process start
// is in its times), wall clock and CPU (this process's and its children's: the in-process server's share
// is in every run); the others give each run's times. Each line shows the median, lowest and highest. Then
// 1,000 GETs of 1 KB through each, one after the other (the next starts in the answer's callback), beside one
// `curl` process fetching the same 1,000 addresses (each on a new connection, as both clients make one per
// transfer), and for the engine client also all queued at once. Frames come 1 ms apart, so that the main
// thread leaves the cores to the transfers and the times show the work rather than a frame rate; `frames` is
// how many frames a run took: in a game at 60 frames a second, each is 16.7 ms. `vs_tool` is curl's time per
// run divided by the system's (above 1: the system is faster).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "LoopbackHttpServer.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "network/CCQuickNetwork.h"
#include "network/HttpClient.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const size_t kLargeBytes = 50 * 1000 * 1000;
const size_t kSmallBytes = 1024;
const int kSmallCount = 1000;

class Server {
public:
    Server() : large_(kLargeBytes, 'x'), small_(kSmallBytes, 's') {
        httplib::Server& routes = server_.routes();
        routes.Get("/large", [this](const httplib::Request&, httplib::Response& res) {
            answerInPieces(res, large_, "application/octet-stream");
        });
        routes.Get("/large-chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset,
                                                                                httplib::DataSink& sink) {
                if (offset >= large_.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(large_.data() + offset, std::min<size_t>(large_.size() - offset, 1 << 16));
            });
        });
        routes.Get("/small", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(small_, "text/plain");
        });
        server_.start();
    }
    std::string url(const char* path) const { return server_.url(path); }

private:
    std::string large_;
    std::string small_;
    LoopbackHttpServer server_;
};

Server* gServer = nullptr;
double gToolSeconds = 0;

void frame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CCRunLoop::sharedRunLoop()->advanceClock(1.0 / 60);
    CCDirector::sharedDirector()->mainLoop();
}

// Counts the answers and the bytes they brought; starts the next GET from the callback while `left` > 0.
class Receiver : public CCObject, public CCQuickHTTPRequestDelegate {
public:
    void onResponse(CCNode*, void* data) {
        auto* response = static_cast<CCHttpResponse*>(data);
        answered(response->isSucceed(), response->getResponseData()->size(), true);
    }
    void requestFinished(CCQuickHTTPRequest* request) override {
        answered(true, request->getResponseDataLength(), false);
    }
    void requestFailed(CCQuickHTTPRequest*) override { answered(false, 0, false); }

    void sendEngine() {
        CCHttpRequest* request = new CCHttpRequest();
        request->setRequestType(CCHttpRequest::kHttpGet);
        request->setUrl(url.c_str());
        request->setResponseCallback(this, callfuncND_selector(Receiver::onResponse));
        CCHttpClient::getInstance()->send(request);
        request->release();
    }
    void sendQuick() { CCQuickNetwork::createHTTPRequest(this, url.c_str(), 0); }

    std::string url;
    int left = 0;
    int answers = 0;
    bool failed = false;
    size_t bytes = 0;

private:
    void answered(bool ok, size_t size, bool engine) {
        ++answers;
        failed |= !ok;
        bytes += size;
        if (left > 0) {
            --left;
            engine ? sendEngine() : sendQuick();
        }
    }
};

// Runs frames until `count` answers came; the frames it took.
long framesUntil(Receiver& receiver, int count) {
    long frames = 0;
    while (receiver.answers < count) {
        frame();
        ++frames;
    }
    return frames;
}

// One run: `count` GETs of `path`, `queued` at once and the rest one after another.
template <bool kEngine>
void runSystem(benchmark::State& state, const char* path, int count, int queued) {
    long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Receiver receiver;
        receiver.retain();  // lives on the stack: the client's references must never free it
        receiver.url = gServer->url(path);
        receiver.left = count - queued;
        for (int i = 0; i < queued; ++i) {
            kEngine ? receiver.sendEngine() : receiver.sendQuick();
        }
        frames += framesUntil(receiver, count);
        if (receiver.failed) {
            state.SkipWithError("a GET failed");
            break;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double seconds = spent.count() / std::max<benchmark::IterationCount>(state.iterations(), 1);
    state.counters["frames"] =
        static_cast<double>(frames) / std::max<benchmark::IterationCount>(state.iterations(), 1);
    state.counters["vs_tool"] = gToolSeconds / seconds;
}

void runCurl(benchmark::State& state, const std::string& arguments) {
    const std::string command = "curl -sf " + arguments + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    gToolSeconds = spent.count() / std::max<benchmark::IterationCount>(state.iterations(), 1);
}

struct Spent {
    double wall;
    double cpu;  // this process's and its children's, user and system: the server's share is in every run
};

double cpuSeconds() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return seconds;
}

// The time of one run of `work`, which says whether it succeeded; a negative wall time when it failed.
Spent timed(const std::function<bool()>& work) {
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
        return {-1, 0};
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return {spent.count(), cpuSeconds() - cpu};
}

bool curlTo(const std::string& output, const char* path) {
    const std::string command = "curl -sf -o " + output + " " + gServer->url(path) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

template <bool kEngine>
bool fetchLarge(const char* path) {
    Receiver receiver;
    receiver.retain();  // lives on the stack: the client's references must never free it
    receiver.url = gServer->url(path);
    kEngine ? receiver.sendEngine() : receiver.sendQuick();
    framesUntil(receiver, 1);
    return !receiver.failed && receiver.bytes == kLargeBytes;
}

double median(std::vector<double>* values) {
    std::sort(values->begin(), values->end());
    return (*values)[values->size() / 2];
}

struct Contender {
    std::string name;
    std::function<bool()> run;
    std::vector<double> wall;
    std::vector<double> cpu;
};

void printTable(const char* title, std::vector<Contender>* contenders,
                std::vector<double> Contender::*times) {
    printf("%-26s %9s %9s %9s\n", title, "median", "lowest", "highest");
    for (Contender& contender : *contenders) {
        std::vector<double>& values = contender.*times;
        const double middle = median(&values);
        printf("%-26s %9.1f %9.1f %9.1f\n", contender.name.c_str(), middle * 1e3, values.front() * 1e3,
               values.back() * 1e3);
    }
}

void BM_Large(benchmark::State& state) {
    const std::string file = (std::filesystem::temp_directory_path() / "zelvo-http-bench.bin").string();
    std::vector<Contender> contenders;
    for (const char* path : {"/large", "/large-chunked"}) {
        const std::string suffix = path[6] ? " chunked" : " length";
        contenders.push_back({"curl -o FILE" + suffix, [=] { return curlTo(file, path); }, {}, {}});
        contenders.push_back(
            {"curl -o /dev/null" + suffix, [=] { return curlTo("/dev/null", path); }, {}, {}});
        contenders.push_back({"engine client" + suffix, [=] { return fetchLarge<true>(path); }, {}, {}});
        contenders.push_back({"quick request" + suffix, [=] { return fetchLarge<false>(path); }, {}, {}});
    }
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // Each round starts with another contender, so none is always first after a pause.
            for (size_t i = 0; i < contenders.size(); ++i) {
                Contender& contender = contenders[(i + round) % contenders.size()];
                const Spent spent = timed(contender.run);
                if (spent.wall < 0) {
                    state.SkipWithError((contender.name + " failed").c_str());
                    return;
                }
                contender.wall.push_back(spent.wall);
                contender.cpu.push_back(spent.cpu);
            }
        }
    }
    std::filesystem::remove(file);
    // Ratios within a round first (the runs were side by side), then the tables, which sort the times.
    printf("%-40s %9s %9s %9s\n", "client / curl in the same round", "median", "lowest", "highest");
    for (size_t base = 0; base < contenders.size(); base += 4) {
        for (size_t client : {base + 2, base + 3}) {
            for (size_t curl : {base, base + 1}) {
                for (const auto& measure :
                     {std::make_pair("", &Contender::wall), std::make_pair("CPU ", &Contender::cpu)}) {
                    const std::vector<double>& ours = contenders[client].*measure.second;
                    const std::vector<double>& theirs = contenders[curl].*measure.second;
                    std::vector<double> ratios;
                    for (size_t round = 0; round < ours.size(); ++round) {
                        ratios.push_back(ours[round] / theirs[round]);
                    }
                    const double middle = median(&ratios);
                    const std::string name =
                        measure.first + contenders[client].name + " / " +
                        contenders[curl].name.substr(0, contenders[curl].name.rfind(' '));
                    printf("%-40s %9.2f %9.2f %9.2f\n", name.c_str(), middle, ratios.front(), ratios.back());
                }
            }
        }
    }
    printTable("50 MB GET, wall ms", &contenders, &Contender::wall);
    printTable("50 MB GET, CPU ms", &contenders, &Contender::cpu);
}

void BM_SmallCurl(benchmark::State& state) {
    std::string arguments;
    for (int i = 0; i < kSmallCount; ++i) {
        arguments += std::string(i ? " --next" : "") + " -sf -H 'Connection: close' -o /dev/null " +
                     gServer->url("/small");
    }
    runCurl(state, arguments);
}
void BM_SmallEngineClientInTurn(benchmark::State& state) {
    runSystem<true>(state, "/small", kSmallCount, 1);
}
void BM_SmallEngineClientQueued(benchmark::State& state) {
    runSystem<true>(state, "/small", kSmallCount, kSmallCount);
}
void BM_SmallQuickRequestInTurn(benchmark::State& state) {
    runSystem<false>(state, "/small", kSmallCount, 1);
}

}  // namespace

BENCHMARK(BM_Large)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SmallCurl)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SmallEngineClientInTurn)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SmallEngineClientQueued)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SmallQuickRequestInTurn)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
    CCRunLoop::sharedRunLoop()->setClockMode(CCRunLoop::kClockFast);
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(CCScene::create());
    Server server;
    gServer = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gServer = nullptr;
    return 0;
}
