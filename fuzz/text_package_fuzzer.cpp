// A text package (kind 1) with any body, from a loopback server through the loader's completion: either
// the failure callback, or "ZPackageLoaderManagerGotFile" with exactly the text zlib itself inflates from a
// body that is one whole gzip member; never a part of it.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "FuzzSupport.h"
#include "ZPackageLoader.h"
#include "ZScriptBridge.h"
#include "cocoa/CCAutoreleasePool.h"

namespace {

constexpr char kPath[] = "/p/t.gz";
constexpr char kFileName[] = "t.gz";

class BodyServer {
public:
    BodyServer() {
        server_.Get(kPath, [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            response.set_content(body_, "application/octet-stream");
        });
        port_ = fuzz::serveOnLoopback(server_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kPath; }

    void setBody(std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = std::move(body);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_;
};

BodyServer* server() {
    // Never stopped: it serves until the process ends.
    static BodyServer* instance = new BodyServer();
    return instance;
}

// The callbacks of one download, as the script bridge saw them.
struct Callbacks {
    std::vector<std::string> evaluated;
    std::vector<std::string> called;
    std::vector<ZScriptBridge::Argument> arguments;  // of the last call

    size_t count() const { return evaluated.size() + called.size(); }
};

Callbacks g_callbacks;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("no_proxy", "127.0.0.1", 1);
    fuzz::resourceFolder();
    server();
    ZScriptBridge::setEvaluator([](const char* text) { g_callbacks.evaluated.push_back(text); });
    ZScriptBridge::setFunctionCaller(
        [](const char* name, const std::vector<ZScriptBridge::Argument>& arguments) {
            g_callbacks.called.push_back(name);
            g_callbacks.arguments = arguments;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    server()->setBody(body);
    g_callbacks = Callbacks();
    const std::string url = server()->url();
    FUZZ_CHECK(ZPackageLoader::getInstance()->addToDownLoadWithSuffix(url.c_str(),
                                                                      ZPackageLoader::kPackageKindText));
    // The transfer's own 10-second limit ends every request.
    cocos2d::CCScheduler* scheduler = cocos2d::CCDirector::sharedDirector()->getScheduler();
    while (g_callbacks.count() == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        scheduler->update(1.0f / 60);
    }
    cocos2d::CCAutoreleasePool::sharedPool()->drain();
    FUZZ_CHECK(g_callbacks.count() == 1);

    // The loader's buffer holds 30 times the body with a spare byte.
    std::vector<uint8_t> text;
    if (size > 0 && fuzz::inflateWholeMember(data, size, 30 * size - 1, &text) && !text.empty()) {
        FUZZ_CHECK(g_callbacks.called.size() == 1);
        FUZZ_CHECK(g_callbacks.called[0] == "ZPackageLoaderManagerGotFile");
        FUZZ_CHECK(g_callbacks.arguments.size() == 2);
        FUZZ_CHECK(g_callbacks.arguments[0].text == kFileName);
        FUZZ_CHECK(g_callbacks.arguments[1].text == std::string(text.begin(), text.end()));
    } else {
        FUZZ_CHECK(g_callbacks.evaluated.size() == 1);
        FUZZ_CHECK(g_callbacks.evaluated[0] ==
                   std::string("ZPackageLoaderManagerClearErrorByKey('") + kFileName + "');");
    }
    return 0;
}
