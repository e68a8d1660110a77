// Fault runs: the shell as a process against loopback servers that die, stall or are starved of disk,
// and the shell itself killed. Whatever happens, the update says it failed, nothing half-written is taken
// for a new file, the local version only advances with a whole package, and the next run recovers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DemoServer.h"
#include "LoopbackServer.h"
#include "ZelvoProcess.h"

namespace fs = std::filesystem;
using e2e::ZelvoRun;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

namespace {

using e2e::kBundleScreen;
using e2e::kPackageScreen;

const char* const kFailedText = "更新失败，请检查网络设置！";

// The sanitizers' own reservations and files break the limits that some runs set. One message for all, so
// that the skipped tests can be listed from the sources.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_SANITIZERS(why) GTEST_SKIP() << "skipped under the sanitizers: " << why
#else
#define SKIP_UNDER_SANITIZERS(why) static_cast<void>(0)
#endif

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A resource server whose chain is 1.0 -> 1.1 and whose package sends its first kilobyte of the length
// it announces, then nothing until the server goes.
class StallingPackageServer {
public:
    StallingPackageServer() {
        m_server.Get("/kpt/1.0/version.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("1.1", "text/plain");
        });
        m_server.Get("/kpt/1.1/version.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("1.1", "text/plain");
        });
        m_server.Get("/kpt/1.1/package.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(kPackageSize, "application/zip",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  const std::string first(1024, 'P');
                                                  return sink.write(first.data(), first.size());
                                              }
                                              std::unique_lock<std::mutex> lock(m_mutex);
                                              m_released.wait(lock, [this] { return m_done; });
                                              return false;
                                          });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        e2e::waitFor([this] { return m_server.is_running(); });
    }
    ~StallingPackageServer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    static const size_t kPackageSize = 100000;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
};

class FaultTest : public testing::Test {
protected:
    std::string documents() const { return folder.path() + "/Documents"; }
    std::string tmpdir() const { return documents() + "/tmpdir/"; }

    std::vector<std::string> settings(const std::string& bundle, int port) const {
        return {"--bundle",        bundle,
                "--documents",     documents(),
                "--resource-host", "127.0.0.1:" + std::to_string(port)};
    }

    // A chain 1.0 -> 1.1 whose package brings the files given, the demo's main.js of package 1.2 and the
    // version file.
    std::string packagesWith(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string packages = folder.path() + "/packages";
        writeFile(packages + "/chain.txt", "1.0\n1.1\n");
        for (const auto& file : files)
            writeFile(packages + "/1.1/" + file.first, file.second);
        writeFile(packages + "/1.1/main.js", e2e::readFile(ZELVO_DEMO_DIR "/packages/1.2/main.js"));
        writeFile(packages + "/1.1/version.zelvo", "1.1\n");
        return packages;
    }

    bool startServer(DemoServer& server, const std::string& packages) {
        DemoServer::Options options;
        options.packages = packages;
        std::string error;
        const bool started = server.start(options, 0, &error);
        EXPECT_TRUE(started) << error;
        return started;
    }

    // An earlier update in tmpdir: version 1.0 and old copies of the files given, all with the same
    // content. Returns every file it wrote.
    std::map<std::string, std::string> writeEarlierVersion(const std::vector<std::string>& names) {
        std::map<std::string, std::string> files{{"version.zelvo", "1.0\n"}, {"res/only-old.txt", "old only"}};
        for (const std::string& name : names)
            files[name] = "old " + name;
        for (const auto& file : files)
            writeFile(tmpdir() + file.first, file.second);
        return files;
    }
    // Every file in tmpdir with its content; any other entry but a folder, or an empty folder, shows by
    // its name with the content "?".
    std::map<std::string, std::string> tmpdirFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(tmpdir())) {
            const std::string name = fs::relative(e.path(), tmpdir()).string();
            if (e.is_regular_file())
                files[name] = e2e::readFile(e.path().string());
            else if (!e.is_directory() || fs::is_empty(e.path()))
                files[name] = "?";
        }
        return files;
    }
    // A start with nothing listening where the resource server was: the check fails at once and the game
    // enters with what tmpdir holds.
    void expectStartWithoutResourceServerEntersTheBundle() {
        const ZelvoRun run = e2e::runZelvo(settings(ZELVO_DEMO_DIR "/bundle", closedPort()),
                                           {"wait-for main.js of the bundle", "quit"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines("screen: ").back(), kBundleScreen) << run.err;
    }

    // The run after a failed one finds the package again, downloads it and enters its main.js.
    void expectNextRunUpdatesAndEnters(const std::string& packages) {
        DemoServer server;
        ASSERT_TRUE(startServer(server, packages));
        const ZelvoRun next =
            e2e::runZelvo(settings(ZELVO_DEMO_DIR "/bundle", server.port()),
                          {"wait-for 发现新资源啦", "", "wait-for main.js of package", "quit"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_THAT(server.requests(), Contains(testing::StartsWith("GET /kpt/1.")));
        EXPECT_EQ(next.lines("screen: ").back(), kPackageScreen) << next.err;
    }

    e2e::TempFolder folder;
};

TEST_F(FaultTest, ResourceServerKilledMidDownloadFailsTheUpdateAndTheNextRunRecovers) {
    // Packages of 4 MiB at 512 KiB a second: the kill comes well inside the first.
    const std::string port = folder.path() + "/port";
    const int server = e2e::startProcess({ZELVO_DEMO_SERVER, "--packages", ZELVO_DEMO_DIR "/packages",
                                          "--port-file", port, "--padding-kb", "4096", "--rate-kb", "512"},
                                         folder.path() + "/server.out", folder.path() + "/server.err");
    ASSERT_GT(server, 0);
    ASSERT_TRUE(e2e::waitFor([&] { return !e2e::readFile(port).empty(); }));

    e2e::ZelvoProcess zelvo(settings(ZELVO_DEMO_DIR "/bundle", std::stoi(e2e::readFile(port))),
                            {"wait-for 发现新资源啦", "", "wait-for 更新失败", "quit"});
    EXPECT_TRUE(zelvo.waitForError("screen: 下载"));
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const ZelvoRun run = zelvo.finish();

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("screen: ").back(), std::string("screen: ") + kFailedText) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("main.js of")));
    EXPECT_FALSE(e2e::fileExists(tmpdir() + "version.zelvo"));
    EXPECT_FALSE(e2e::fileExists(tmpdir() + "cocos2dx-update-temp-package.zip"));
    expectNextRunUpdatesAndEnters(ZELVO_DEMO_DIR "/packages");
}

// Killed in the middle of unpacking over an earlier version: the next start, even without the resource
// server, has every file of the earlier version and none of the package, and the run after that updates.
TEST_F(FaultTest, KilledWhileUnpackingIsUndoneAtTheNextStart) {
    // Enough files that unpacking takes a while; each file's content names it. Every other one replaces
    // a file of the earlier version, the rest are new.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> earlier;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "res/f" + std::to_string(10000 + i) + ".txt";
        files.emplace_back(name, std::string(16384, static_cast<char>('a' + i % 26)) + name);
        if (i % 2 == 0)
            earlier.push_back(name);
    }
    const std::string packages = packagesWith(files);
    const std::map<std::string, std::string> before = writeEarlierVersion(earlier);
    DemoServer server;
    ASSERT_TRUE(startServer(server, packages));
    e2e::ZelvoProcess zelvo(settings(ZELVO_DEMO_DIR "/bundle", server.port()),
                            {"wait-for 发现新资源啦", "", "wait-for main.js of package", "quit"});
    // Killed once the unpacking has made some of its changes.
    const std::string journal = tmpdir() + ".zelvo-journal/";
    ASSERT_TRUE(zelvo.waitUntil([&] {
        std::error_code ignored;
        return fs::file_size(journal + "changes", ignored) > 1000 && fs::exists(journal + "files/res");
    }));
    zelvo.kill(SIGKILL);
    const ZelvoRun run = zelvo.finish();
    ASSERT_EQ(run.status, -1) << "not killed: " << run.err;
    server.stop();

    expectStartWithoutResourceServerEntersTheBundle();
    EXPECT_EQ(tmpdirFiles(), before);
    expectNextRunUpdatesAndEnters(packages);
}

TEST_F(FaultTest, FullDiskWhileUnpackingFailsTheUpdateAndLeavesTheFolderAsItWas) {
    SKIP_UNDER_SANITIZERS("their own files may pass the file-size limit");
    // The big file compresses to almost nothing, so the download fits and the unpacking does not.
    const std::string packages =
        packagesWith({{"res/a.txt", "new a"}, {"res/new/b.txt", "new b"}, {"res/big.bin", std::string(4 << 20, 'z')}});
    const std::map<std::string, std::string> before = writeEarlierVersion({"res/a.txt", "main.js"});
    DemoServer server;
    ASSERT_TRUE(startServer(server, packages));
    e2e::ProcessLimits limits;
    limits.fileSize = 1 << 20;
    const ZelvoRun run = e2e::runZelvo(settings(ZELVO_DEMO_DIR "/bundle", server.port()),
                                       {"wait-for 发现新资源啦", "", "wait-for 更新失败", "quit"}, limits);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("screen: ").back(), std::string("screen: ") + kFailedText) << run.err;
    // The folder as it was, the package gone.
    EXPECT_EQ(tmpdirFiles(), before);
    server.stop();
    fs::remove(packages + "/1.1/res/big.bin");
    expectNextRunUpdatesAndEnters(packages);
}

// The version request's 10-second limit ends the wait: the network failure shows, then the game enters
// with what it has.
TEST_F(FaultTest, StalledResourceServerEndsByTheRequestLimit) {
    // Takes connections (the kernel completes them) and never answers.
    LoopbackServer silent(16);
    const ZelvoRun run = e2e::runZelvo(settings(ZELVO_DEMO_DIR "/bundle", silent.port()),
                                       {"wait-for main.js of the bundle", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.lines("screen: "), Contains(std::string("screen: ") + kFailedText));
    EXPECT_EQ(run.lines("screen: ").back(), kBundleScreen);
}

// A package transfer that stops moving is given up after 30 seconds without a byte: the update fails and
// the screen says so.
TEST_F(FaultTest, StalledPackageDownloadEndsByTheStallLimit) {
    StallingPackageServer server;
    const ZelvoRun run = e2e::runZelvo(settings(ZELVO_DEMO_DIR "/bundle", server.port()),
                                       {"wait-for 发现新资源啦", "", "wait-for 更新失败", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("screen: ").back(), std::string("screen: ") + kFailedText) << run.err;
    EXPECT_FALSE(e2e::fileExists(tmpdir() + "version.zelvo"));
}

// The connection attempt's 10-second limit ends the wait with "SocketHelper.onError();".
TEST_F(FaultTest, StalledGameServerEndsByTheConnectionLimit) {
    // A backlog that the test fills, so the shell's connection is never taken.
    LoopbackServer listener(0);
    listener.fillBacklog();

    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    std::ofstream(bundle + "/main.js", std::ios::trunc)
        << "var scene = cc.Scene.create();\n"
           "var label = cc.LabelTTF.create('connecting', 'Arial', 32);\n"
           "scene.addChild(label);\n"
           "cc.Director.getInstance().replaceScene(scene);\n"
           "var SocketHelper = {\n"
           "  onConnected: function () { label.setString('socket connected'); },\n"
           "  onError: function () { label.setString('socket error'); },\n"
           "  onClose: function () { label.setString('socket closed'); },\n"
           "  recieveData: function () {}\n"
           "};\n"
           "socket.connect('127.0.0.1', "
        << listener.port() << ");\n";
    const ZelvoRun run = e2e::runZelvo({"--bundle", bundle, "--documents", documents()},
                                       {"wait-for connecting", "wait-for socket", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("screen: ").back(), "screen: socket error") << run.err;
}

// SpiderMonkey reserves 2 GiB for JIT code as it starts; under a 2 GiB limit it starts without it.
TEST_F(FaultTest, AddressSpaceOfTwoGigabytesStillRunsTheGame) {
    SKIP_UNDER_SANITIZERS("they reserve far more address space than the limit");
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    e2e::ProcessLimits limits;
    limits.addressSpace = 2ull << 30;
    const ZelvoRun run = e2e::runZelvo({"--bundle", bundle, "--documents", documents()},
                                       {"wait-for main.js of the bundle", "quit"}, limits);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("screen: ").back(), kBundleScreen);
}

// A run that cannot go on ends with one line and status 1, never with an abort: a script engine without a
// context (no script could run), out of memory on the main thread, a control input that cannot be read.
TEST_F(FaultTest, ARunThatCannotGoOnStopsWithOneLineAndStatus1) {
    const struct {
        const char* fault;
        const char* line;
    } cases[] = {
        {"context-refused", "zelvo: stopping (the script engine cannot create its context)"},
        {"context-out-of-memory", "zelvo: stopping (out of memory: the main thread)"},
        {"threads-refused",
         "zelvo: stopping (the control input's reader thread cannot start: Resource temporarily "
         "unavailable)"},
    };
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    for (const auto& c : cases) {
        e2e::ProcessLimits limits;
        limits.fault = c.fault;
        const ZelvoRun run = e2e::runZelvo({"--bundle", bundle, "--documents", documents()},
                                           {"wait-for main.js of the bundle", "quit"}, limits);

        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.err;
        EXPECT_THAT(run.lines("zelvo: stopping"), ElementsAre(c.line)) << c.fault;
    }
}

TEST_F(FaultTest, AScriptEngineWithoutAContextSaysSoInTheLog) {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    e2e::ProcessLimits limits;
    limits.fault = "context-refused";
    const ZelvoRun run = e2e::runZelvo({"--bundle", bundle, "--documents", documents()}, {"quit"}, limits);

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Cocos2d: ScriptingCore: cannot create the script context\n"));
}

// The update check goes on after the stop and fails, but its dialog is not drawn.
TEST_F(FaultTest, NothingIsDrawnAfterTheStopLine) {
    e2e::ProcessLimits limits;
    limits.fault = "context-refused";
    const ZelvoRun run =
        e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", documents()}, {"quit"}, limits);

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, EndsWith("zelvo: stopping (the script engine cannot create its context)\n"));
}

}  // namespace
