#ifndef ZELVO_TESTS_ASSETS_SUPPORT_H
#define ZELVO_TESTS_ASSETS_SUPPORT_H

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DirectorFrames.h"
#include "ZAssetsManager.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace assets_test {

using cocos2d::extension::AssetsManager;
using cocos2d::extension::AssetsManagerDelegateProtocol;

// How the loopback server spoils one answer.
enum class Fault {
    kNone,
    kCutShort,   // the connection closes before the announced length has been sent
    kNoLength,   // the answer carries no Content-Length
    kNotFound,   // 404 with an HTML page
    kStall,      // nothing is sent until the server is released
    kStallHead,  // a HEAD is never answered until the server is released
    kStallBody,  // half the body, then silence until the server is released
    kHold,       // a GET waits until release(), then answers normally
};

// A resource server on 127.0.0.1 serving /kpt/<V>/version.txt and /kpt/<V>/package.zip.
class ResourceServer {
public:
    ResourceServer();
    ~ResourceServer();

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    void setVersion(const std::string& version, const std::string& answer, Fault fault = Fault::kNone);
    // `announced`: for kCutShort, the length announced when not the body's and 100 more.
    void setPackage(const std::string& version, const std::string& bytes, Fault fault = Fault::kNone,
                    size_t announced = 0);
    // Every request so far as "<method> <path>", in arrival order.
    std::vector<std::string> requests() const;
    // Lets every stalled or held answer go on.
    void release();

private:
    struct Answer {
        std::string body;
        Fault fault;
        size_t announced = 0;
    };
    // Logs the request and finds its answer.
    bool lookUp(const std::map<std::string, Answer>& answers, const std::string& request,
                const std::string& version, Answer* answer);
    void waitForRelease();
    void serve(const Answer& answer, bool head, const char* contentType, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::map<std::string, Answer> versions_;
    std::map<std::string, Answer> packages_;
    std::vector<std::string> requests_;
};

struct ZipEntry {
    enum Kind {
        kFile,
        kSymlink,        // Unix symbolic link whose target text is `data`
        kBrokenDeflate,  // the first half of `data` inflates, then the stream turns invalid
    };
    std::string name;
    std::string data;
    Kind kind = kFile;
};
// The bytes of a zip archive holding `entries` in order.
std::string makeZip(const std::vector<ZipEntry>& entries);

// Writes every callback as one line: "error 1", "progress 37", "success", "file 1 <url>", "check 1 1234".
class Recorder : public AssetsManagerDelegateProtocol {
public:
    void onError(AssetsManager::ErrorCode code) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    void onFileOperation(const char* packageUrl, int operation) override;
    void onCheckUpdate(bool found, int totalBytes) override;

    // The events with every run of progress lines folded into one "progress".
    std::vector<std::string> folded() const;
    std::vector<int> percentages() const;

    std::vector<std::string> events;
    std::function<void()> whenSucceeded;
};

// Sees whether the worker still runs.
class TestManager : public ZAssetsManager {
public:
    using ZAssetsManager::ZAssetsManager;
    bool working() const { return _workerRunning; }
};

// A bundle, a Documents folder with "tmpdir" in it, and a director running frames on the fast clock.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeFile(const std::string& path, const std::string& bytes);
    std::string readFile(const std::string& path);
    void frame();
    // Frames until the worker has ended and every message it posted has been handled.
    void finishWorker(const TestManager& manager);

    std::string bundle_;
    std::string documents_;
    std::string storage_;  // documents_ + "tmpdir", no trailing slash

private:
    std::string root_;
    std::unique_ptr<DirectorFrames> frames_;
};

}  // namespace assets_test

#endif
