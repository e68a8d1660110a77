/*
 * Tests the download side of ZAssetsManager against a loopback ResourceServer that serves a
 * version chain and packages and can spoil chosen answers. Each test builds a manager on the
 * fixture's storage folder, runs checkUpdate and then update, and pumps frames so that posted
 * messages reach a Recorder. It then compares the recorded callback lines, the server's request
 * log and the files left on disk. The fixture's publish links each version to the next, so one
 * check walks the whole chain and reports the summed package size. Other tests cover percentages,
 * time limits, refused thread starts, non-http schemes and the failure log.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AssetsTestSupport.h"
#include "RawAnswerServer.h"
#include "RefusedThreadStarts.h"
#include "platform/CCFileUtils.h"

using cocos2d::CCFileUtils;
namespace fs = std::filesystem;

namespace assets_test {
namespace {

typedef std::vector<std::string> Lines;

// A local version 1.0.0 in the bundle and a server whose chain runs 1.0.0 -> ... -> the last version given.
class AssetsDownloadTest : public AssetsTest {
protected:
    // The bundle's version file makes 1.0.0 the local version, and the host is set before base_ is
    // read because resourceServerAddress is built from the host setting.
    void SetUp() override {
        AssetsTest::SetUp();
        writeFile(bundle_ + "/version.zelvo", "1.0.0\n");
        ZAssetsManager::setResourceHost(server_.host());
        base_ = ZAssetsManager::resourceServerAddress();
    }

    // One package per version after 1.0.0; the last version answers itself.
    void publish(const std::vector<std::string>& versions, const std::vector<std::string>& packages,
                 Fault fault = Fault::kNone) {
        // For publish({"1.0.1", "1.0.2"}, ...), 1.0.0 answers 1.0.1, 1.0.1 answers 1.0.2, and
        // 1.0.2 finally answers itself, which ends the chain.
        std::string previous = "1.0.0";
        for (size_t i = 0; i < versions.size(); ++i) {
            server_.setVersion(previous, versions[i]);
            // Only the first package carries the fault, so the run meets it on its first download.
            server_.setPackage(versions[i], packages[i], i == 0 ? fault : Fault::kNone);
            previous = versions[i];
        }
        server_.setVersion(previous, previous);
    }
    std::string url(const std::string& version) const { return base_ + version + "/package.zip"; }
    // The manager's check, its messages handled, then forgotten.
    void check(TestManager& manager, Recorder& recorder, const std::string& expected) {
        manager.setDelegate(&recorder);
        manager.checkUpdate();
        // The frame hands the queued check message to the recorder; the ASSERT stops the test on
        // any other outcome, and clearing lets the update's events be compared from empty.
        frame();
        ASSERT_EQ(recorder.events, Lines{expected});
        recorder.events.clear();
    }
    struct Run {
        Lines check;
        Lines update;  // folded, its first event cut to its kind (the address names the loopback port)
    };
    // A manager on `server`: the events of its check, then, when `update`, those of its update.
    Run checkThenUpdate(const ResourceServer& server, bool update, unsigned int transferLimits = 0) {
        // The given server may not be server_, so the host setting is pointed at it before the
        // manager reads its address.
        ZAssetsManager::setResourceHost(server.host());
        TestManager manager(ZAssetsManager::resourceServerAddress().c_str(), storage_.c_str());
        // The same value goes to both limits; zero keeps the manager's defaults.
        if (transferLimits != 0)
            manager.setTransferLimits(transferLimits, transferLimits);
        Recorder recorder;
        manager.setDelegate(&recorder);
        manager.checkUpdate();
        frame();
        // The check's events are copied before the recorder is cleared for the update.
        Run run{recorder.events, {}};
        if (!update)
            return run;
        recorder.events.clear();
        manager.update();
        finishWorker(manager);
        run.update = recorder.folded();
        if (!run.update.empty())
            run.update[0] = run.update[0].substr(0, 6);
        return run;
    }
    // Counts exact "<method> <path>" lines in the server's request log.
    size_t count(const std::string& request) const {
        const Lines requests = server_.requests();
        return std::count(requests.begin(), requests.end(), request);
    }

    ResourceServer server_;
    std::string base_;
};

TEST_F(AssetsDownloadTest, TwoPackagesEachReportStartProgressAndDoneThenSuccess) {
    const std::string first =
        makeZip({{"version.zelvo", "1.0.1\n"}, {"res/a.txt", "a1"}, {"res/b.txt", "b1"}});
    const std::string second =
        makeZip({{"version.zelvo", "1.0.2\n"}, {"res/a.txt", std::string(300000, 'a')}});
    publish({"1.0.1", "1.0.2"}, {first, second});
    TestManager manager(base_.c_str(), storage_.c_str());
    Recorder recorder;
    // The check reports the sum of both package sizes as the bytes to fetch.
    check(manager, recorder, "check 1 " + std::to_string(first.size() + second.size()));

    manager.update();
    finishWorker(manager);

    EXPECT_EQ(recorder.folded(),
              (Lines{"file 1 " + url("1.0.1"), "progress", "file 2 " + url("1.0.1"), "file 1 " + url("1.0.2"),
                     "progress", "file 2 " + url("1.0.2"), "success"}));
    const std::vector<int> percentages = recorder.percentages();
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_EQ(percentages.back(), 100);
    // The second package's res/a.txt replaces the first one's, while res/b.txt from the first
    // package stays.
    EXPECT_EQ(readFile(storage_ + "/res/a.txt"), std::string(300000, 'a'));
    EXPECT_EQ(readFile(storage_ + "/res/b.txt"), "b1");
    EXPECT_FALSE(fs::exists(storage_ + "/" + AssetsManager::kTemporaryPackageName));
    // Storage goes first in the search paths, with a trailing slash added.
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths().at(0), storage_ + "/");

    // The unpacked version file now wins over the bundle's.
    recorder.events.clear();
    EXPECT_FALSE(manager.checkUpdate());
    // The unpacked version file makes 1.0.2 the local version, whose version.txt answers itself,
    // so no update is found.
    EXPECT_EQ(server_.requests().back(), "GET /kpt/1.0.2/version.txt");
}

TEST_F(AssetsDownloadTest, UpdateWhileTheWorkerRunsStartsNoSecondOne) {
    const std::string package = makeZip({{"a.txt", "a"}});
    // kHold keeps the package GET open until release(), so the worker is still running when update
    // is called twice.
    publish({"1.0.1"}, {package}, Fault::kHold);
    TestManager manager(base_.c_str(), storage_.c_str());
    Recorder recorder;
    check(manager, recorder, "check 1 " + std::to_string(package.size()));

    manager.update();
    manager.update();
    EXPECT_TRUE(manager.working());
    // While the transfer is held open, the package is being written under its fixed name.
    for (int i = 0; i < 10000 && count("GET /kpt/1.0.1/package.zip") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fs::exists(storage_ + "/cocos2dx-update-temp-package.zip"));
    server_.release();
    finishWorker(manager);
    EXPECT_EQ(count("GET /kpt/1.0.1/package.zip"), 1u);
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "success"), 1);

    // Once it has ended, the next update runs the same list again.
    manager.update();
    finishWorker(manager);
    // The second run fetches the same package again, so two GETs and two successes are seen in
    // all.
    EXPECT_EQ(count("GET /kpt/1.0.1/package.zip"), 2u);
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "success"), 2);
}

// The failed run leaves no package behind to fill the disk.
TEST_F(AssetsDownloadTest, AMissingPackageIsSavedThenFailsToUnpackAndEndsTheRun) {
    // The first package answers 404 with an HTML page, which is saved as the package; its failed
    // unpack ends the run with error 3 before 1.0.2's package is requested.
    publish({"1.0.1", "1.0.2"}, {"", makeZip({{"a.txt", "a"}})}, Fault::kNotFound);
    TestManager manager(base_.c_str(), storage_.c_str());
    Recorder recorder;
    manager.setDelegate(&recorder);
    manager.checkUpdate();
    frame();
    recorder.events.clear();

    manager.update();
    finishWorker(manager);
    EXPECT_EQ(recorder.folded(),
              (Lines{"file 1 " + url("1.0.1"), "progress", "file 2 " + url("1.0.1"), "error 3"}));
    EXPECT_EQ(count("GET /kpt/1.0.2/package.zip"), 0u);
    EXPECT_FALSE(fs::exists(storage_ + "/" + AssetsManager::kTemporaryPackageName));
}

// A package whose body ends before its announced length is a failed update that leaves nothing behind, also
// when the length is beyond what libcurl holds: read to the close, the whole archive would pass.
TEST_F(AssetsDownloadTest, APackageCutShortOfItsAnnouncedLengthIsAFailedUpdate) {
    const std::string package = makeZip({{"version.zelvo", "1.0.1\n"}, {"res/a.txt", "a1"}});
    // Zero announces the body's length plus 100; 2^63 and SIZE_MAX announce lengths beyond what
    // libcurl holds.
    for (const size_t announced : {size_t(0), size_t(1) << 63, SIZE_MAX}) {
        SCOPED_TRACE(announced);
        ResourceServer server;
        server.setVersion("1.0.0", "1.0.1");
        server.setVersion("1.0.1", "1.0.1");
        server.setPackage("1.0.1", package, Fault::kCutShort, announced);

        // The cut transfer ends as "error 1", and the local version stays 1.0.0 with nothing
        // unpacked.
        EXPECT_EQ(checkThenUpdate(server, true).update, (Lines{"file 1", "progress", "error 1"}));
        EXPECT_EQ(ZAssetsManager::localVersion(), "1.0.0");
        EXPECT_FALSE(fs::exists(storage_ + "/res/a.txt"));
        EXPECT_FALSE(fs::exists(storage_ + "/" + AssetsManager::kTemporaryPackageName));
    }
}

// A worker that the system refuses to start: the update fails as a lost connection does, rather than let
// the exception out of the main thread's call.
TEST_F(AssetsDownloadTest, AWorkerThatCannotStartIsAFailedUpdate) {
    // With a null address, no request can start; only the worker's start is tested.
    TestManager manager(nullptr, storage_.c_str());
    Recorder recorder;
    manager.setDelegate(&recorder);
    {
        // Thread starts fail only inside this scope, which covers the update call.
        RefusedThreadStarts refused;
        manager.update();
    }
    EXPECT_FALSE(manager.working());
    frame();
    // The failure is posted rather than called directly, so it appears only after a frame.
    EXPECT_EQ(recorder.events, Lines{"error 1"});
}

TEST_F(AssetsDownloadTest, AMissingStorageFolderFailsBeforeAnyRequest) {
    publish({"1.0.1"}, {makeZip({{"a.txt", "a"}})});
    // This folder is never created, so the run fails with "error 0" right after the first "file
    // 1", before any package GET.
    const std::string missing = documents_ + "missing";
    TestManager manager(base_.c_str(), missing.c_str());
    Recorder recorder;
    manager.setDelegate(&recorder);
    manager.checkUpdate();
    frame();
    recorder.events.clear();

    manager.update();
    finishWorker(manager);
    EXPECT_EQ(recorder.events, (Lines{"file 1 " + url("1.0.1"), "error 0"}));
    EXPECT_EQ(count("GET /kpt/1.0.1/package.zip"), 0u);
}

TEST_F(AssetsDownloadTest, PercentageSpansTheWholeList) {
    // The two packages total 4000 bytes, as the check reports.
    publish({"1.0.1", "1.0.2"}, {std::string(1000, 'p'), std::string(3000, 'p')});
    TestManager manager(base_.c_str(), storage_.c_str());
    Recorder recorder;
    check(manager, recorder, "check 1 4000");
    const struct {
        double received;
        int percent;
    } cases[] = {{0, 0}, {39, 0}, {40, 1}, {500, 12}, {3999, 99}, {4000, 100}, {6000, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(manager.calculatePercentage(-1, c.received, 0, 0), c.percent) << c.received;
    }
}

TEST_F(AssetsDownloadTest, WithNoKnownSizeThePercentageJumpsFromZeroToAHundred) {
    publish({"1.0.1"}, {makeZip({{"a.txt", std::string(200000, 'a')}})}, Fault::kNoLength);
    TestManager manager(base_.c_str(), storage_.c_str());
    Recorder recorder;
    // With no Content-Length the check reports a total of 0.
    check(manager, recorder, "check 1 0");
    EXPECT_EQ(manager.calculatePercentage(0, 0, 0, 0), 0);
    // With a total of 0, any byte received counts as 100 percent.
    EXPECT_EQ(manager.calculatePercentage(0, 1, 0, 0), 100);

    manager.update();
    finishWorker(manager);
    const std::vector<int> percentages = recorder.percentages();
    ASSERT_FALSE(percentages.empty());
    EXPECT_TRUE(
        std::all_of(percentages.begin(), percentages.end(), [](int p) { return p == 0 || p == 100; }));
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_EQ(percentages.back(), 100);
    EXPECT_EQ(recorder.events.back(), "success");
}

TEST_F(AssetsDownloadTest, ASilentServerIsGivenUpOnAsAFailedRequest) {
    TestManager defaults(base_.c_str(), storage_.c_str());
    // These are the defaults; checkThenUpdate below lowers both to 1 so that stalls end quickly.
    EXPECT_EQ(defaults.getRequestTimeLimit(), 10u);
    EXPECT_EQ(defaults.getStallTimeLimit(), 30u);

    const struct {
        const char* name;
        Fault versionFault;
        Fault packageFault;
        Lines checkEvents;
        Lines runEvents;  // empty: no run
    } cases[] = {
        {"version GET", Fault::kStall, Fault::kNone, {"error 1", "check 0 0"}, {}},
        {"package HEAD", Fault::kNone, Fault::kStallHead, {"error 1", "check 1 0"}, {}},
        {"package body",
         Fault::kNone,
         Fault::kStallBody,
         {"check 1 10000"},
         {"file 1", "progress", "error 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceServer server;
        server.setVersion("1.0.0", "1.0.1", c.versionFault);
        server.setVersion("1.0.1", "1.0.1");
        server.setPackage("1.0.1", std::string(10000, 's'), c.packageFault);
        const Run run = checkThenUpdate(server, !c.runEvents.empty(), 1);
        EXPECT_EQ(run.check, c.checkEvents);
        EXPECT_EQ(run.update, c.runEvents);
    }
}

// The version chain's GET and HEAD and the package download reach http and https addresses only: another
// scheme fails the request before it starts, so no file is read and no byte goes to the port.
TEST_F(AssetsDownloadTest, RequestsReachOnlyHttpAddresses) {
    const std::string served = documents_ + "served";
    fs::create_directories(served + "/1.0.0");
    fs::create_directories(served + "/1.0.1");
    writeFile(served + "/1.0.0/version.txt", "1.0.1");
    writeFile(served + "/1.0.1/package.zip", "package bytes");
    RawAnswerServer port(answerAnnouncing(5, "1.0.1"));
    // The gopher and dict addresses aim at this raw server's port, whose connection count shows
    // whether any byte was sent.
    const std::string hostAndPort = port.url("/").substr(strlen("http://"));
    for (const std::string& base :
         {"file://" + served, "gopher://" + hostAndPort + "_x", "dict://" + hostAndPort + "d:x"}) {
        SCOPED_TRACE(base);
        TestManager manager(base.c_str(), storage_.c_str());
        Recorder recorder;
        manager.setDelegate(&recorder);
        EXPECT_EQ(manager.checkThisVersion("1.0.0"), "");
        EXPECT_EQ(manager.getPackageInfoOfThisVersion("1.0.1").second, 0);
        manager.setPackageUrl((base + "/1.0.1/package.zip").c_str());
        EXPECT_FALSE(manager.downLoad());
        frame();
        // Each of the three requests (version check, package info and download) reports its own
        // "error 1".
        EXPECT_EQ(recorder.events, (Lines{"error 1", "error 1", "error 1"}));
    }
    EXPECT_EQ(port.connections(), 0);
}

TEST_F(AssetsDownloadTest, EveryFailedRequestIsLoggedWithItsAddressAndLibcurlsReason) {
    auto gone = std::make_unique<ResourceServer>();
    gone->setVersion("1.0.0", "1.0.1");
    gone->setVersion("1.0.1", "1.0.1");
    gone->setPackage("1.0.1", "bytes");
    ZAssetsManager::setResourceHost(gone->host());
    const std::string base = ZAssetsManager::resourceServerAddress();
    TestManager manager(base.c_str(), storage_.c_str());
    Recorder recorder;
    check(manager, recorder, "check 1 5");
    // The manager keeps the closed port's address, so both the update's package GET and the next
    // check's version GET fail to connect.
    gone.reset();  // nothing listens on its port any more

    testing::internal::CaptureStdout();
    manager.update();
    finishWorker(manager);
    manager.checkUpdate();
    frame();
    const std::string log = testing::internal::GetCapturedStdout();
    for (const std::string& request :
         {"GET " + base + "1.0.1/package.zip", "GET " + base + "1.0.0/version.txt?"}) {
        const std::string line = "Cocos2d: AssetsManager: " + request + " failed: ";
        EXPECT_NE(log.find(line + "Failed to connect"), std::string::npos) << line << "\n" << log;
    }
}

}  // namespace
}  // namespace assets_test
