/*
 * Tests how the assets manager walks a chain of versions on a resource server. Each step asks GET
 * /kpt/<version>/version.txt for the next version and HEAD /kpt/<next>/package.zip for that
 * package's size, until a version answers itself. checkUpdate returns at once, and the delegate's
 * events only arrive after frame(). Every case brings up its own server and manager and rewrites
 * the bundle's version file, so the cases share no state.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AssetsTestSupport.h"
#include "RawAnswerServer.h"

namespace fs = std::filesystem;

namespace assets_test {
namespace {

typedef AssetsTest VersionChainTest;
typedef std::vector<std::string> Lines;

// The request line the server records for a version query, such as "GET /kpt/1.0.1/version.txt".
std::string get(const std::string& version) {
    return "GET /kpt/" + version + "/version.txt";
}
// The request line for a size query on the package of `version`.
std::string head(const std::string& version) {
    return "HEAD /kpt/" + version + "/package.zip";
}

// What the server answers when version.txt of `version` is asked for, and how that answer is
// spoilt.
struct Step {
    std::string version;
    std::string answer;
    Fault fault;
};
// A package served under `version`, filled with `size` bytes, with `fault` applied to its answer.
struct Package {
    std::string version;
    size_t size;
    Fault fault;
};
// `listed` and `requests` hold only what the chain reached: a case ends with its listed packages,
// the request lines in order and the delegate's events, each compared whole.
struct ChainCase {
    const char* name;
    const char* local;  // "version.zelvo" in the bundle; null: none
    std::vector<Step> steps;
    std::vector<Package> packages;
    bool found;
    std::vector<std::pair<std::string, int>> listed;  // version, size
    Lines requests;
    Lines events;
};

// Answers are trimmed of surrounding white space. In "two packages", 1.0.0 leads to 1.0.1 (1000
// bytes), then 1.0.2 (2345 bytes), and 1.0.2 answers itself, so the event reads "check 1 3345"
// (1000 + 2345). A chain that runs back into a version already seen is dropped. An HTML page or a
// blank answer ends it with nothing found. A HEAD without a length lists the package with size 0.
const ChainCase kChains[] = {
    {"two packages",
     "1.0.0\n",
     {{"1.0.0", "1.0.1\r\n", Fault::kNone},
      {"1.0.1", "1.0.2", Fault::kNone},
      {"1.0.2", "1.0.2\n", Fault::kNone}},
     {{"1.0.1", 1000, Fault::kNone}, {"1.0.2", 2345, Fault::kNone}},
     true,
     {{"1.0.1", 1000}, {"1.0.2", 2345}},
     {get("1.0.0"), head("1.0.1"), get("1.0.1"), head("1.0.2"), get("1.0.2")},
     {"check 1 3345"}},
    {"local version answers itself",
     "1.0.0",
     {{"1.0.0", "1.0.0 \n", Fault::kNone}},
     {},
     false,
     {},
     {get("1.0.0")},
     {"check 0 0"}},
    {"second GET fails",
     "1.0.0",
     {{"1.0.0", "1.0.1", Fault::kNone}, {"1.0.1", "1.0.2", Fault::kCutShort}},
     {{"1.0.1", 1000, Fault::kNone}},
     false,
     {},
     {get("1.0.0"), head("1.0.1"), get("1.0.1")},
     {"error 1", "check 0 0"}},
    {"error page first",
     "1.0.0",
     {{"1.0.0", "<html>busy</html>", Fault::kNone}},
     {},
     false,
     {},
     {get("1.0.0")},
     {"check 0 0"}},
    {"error page after a step",
     "1.0.0",
     {{"1.0.0", "1.0.1", Fault::kNone}, {"1.0.1", "<!DOCTYPE html>", Fault::kNone}},
     {{"1.0.1", 1000, Fault::kNone}},
     false,
     {},
     {get("1.0.0"), head("1.0.1"), get("1.0.1")},
     {"check 0 0"}},
    {"white space answer",
     "1.0.0",
     {{"1.0.0", " \r\n\t", Fault::kNone}},
     {},
     false,
     {},
     {get("1.0.0")},
     {"check 0 0"}},
    {"HEAD without length",
     "1.0.0",
     {{"1.0.0", "1.0.1", Fault::kNone}, {"1.0.1", "1.0.1", Fault::kNone}},
     {{"1.0.1", 500, Fault::kNoLength}},
     true,
     {{"1.0.1", 0}},
     {get("1.0.0"), head("1.0.1"), get("1.0.1")},
     {"check 1 0"}},
    {"back to the local version",
     "1.0.0",
     {{"1.0.0", "1.0.1", Fault::kNone}, {"1.0.1", "1.0.0", Fault::kNone}},
     {{"1.0.1", 1000, Fault::kNone}},
     false,
     {},
     {get("1.0.0"), head("1.0.1"), get("1.0.1")},
     {"check 0 0"}},
    {"circle further on",
     "1.0.0",
     {{"1.0.0", "1.0.1", Fault::kNone}, {"1.0.1", "1.0.2", Fault::kNone}, {"1.0.2", "1.0.1", Fault::kNone}},
     {{"1.0.1", 1000, Fault::kNone}, {"1.0.2", 1000, Fault::kNone}},
     false,
     {},
     {get("1.0.0"), head("1.0.1"), get("1.0.1"), head("1.0.2"), get("1.0.2")},
     {"check 0 0"}},
    {"no local version", nullptr, {{"1.0.0", "1.0.1", Fault::kNone}}, {}, false, {}, {}, {"check 0 0"}},
    {"local version only white space",
     "\r\n \t",
     {{"1.0.0", "1.0.1", Fault::kNone}},
     {},
     false,
     {},
     {},
     {"check 0 0"}},
};

TEST_F(VersionChainTest, WalksTheChainAndReportsOnTheNextFrame) {
    for (const ChainCase& c : kChains) {
        SCOPED_TRACE(c.name);
        ResourceServer server;
        for (const Step& s : c.steps)
            server.setVersion(s.version, s.answer, s.fault);
        for (const Package& p : c.packages)
            server.setPackage(p.version, std::string(p.size, 'z'), p.fault);
        // Removed first, so a case with no local version does not see the file an earlier case
        // wrote.
        fs::remove(bundle_ + "/version.zelvo");
        if (c.local != nullptr)
            writeFile(bundle_ + "/version.zelvo", c.local);
        ZAssetsManager::setResourceHost(server.host());
        const std::string base = ZAssetsManager::resourceServerAddress();
        // The manager adds the slash that ends the base address.
        ZAssetsManager manager(base.substr(0, base.size() - 1).c_str(), storage_.c_str());
        Recorder recorder;
        manager.setDelegate(&recorder);
        manager.setConnectionTimeout(3);

        EXPECT_EQ(manager.checkUpdate(), c.found);
        // Nothing is reported within checkUpdate itself, only on the frame that follows.
        EXPECT_TRUE(recorder.events.empty());
        frame();

        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(server.requests(), c.requests);
        std::vector<ZAssetsManager::PackageInfo> listed;
        // Expected entries are the base address plus "<version>/package.zip", so they come out in
        // chain order.
        for (const auto& l : c.listed)
            listed.emplace_back(base + l.first + "/package.zip", l.second);
        EXPECT_EQ(manager.getPackageList(), listed);
    }
}

// A version under an announced length that libcurl cannot hold fails the check: read to the close, a cut
// answer would pass for the whole version.
TEST_F(VersionChainTest, AVersionUnderALengthBeyondLibcurlFailsTheCheck) {
    writeFile(bundle_ + "/version.zelvo", "V1");
    for (const unsigned long long announced : {1ull << 63, ~0ull}) {
        SCOPED_TRACE(announced);
        RawAnswerServer server(answerAnnouncing(announced, "V2"));
        ZAssetsManager manager(server.url("/kpt").c_str(), storage_.c_str());
        Recorder recorder;
        manager.setDelegate(&recorder);
        EXPECT_FALSE(manager.checkUpdate());
        frame();
        EXPECT_EQ(recorder.events, (Lines{"error 1", "check 0 0"}));
        EXPECT_TRUE(manager.getPackageList().empty());
    }
}

// Each version v<i> names v<i+1>, so the chain never answers itself.
TEST_F(VersionChainTest, AChainThatNeverEndsIsDiscardedAfterAThousandVersions) {
    ResourceServer server;
    for (int i = 0; i <= 1000; ++i)
        server.setVersion("v" + std::to_string(i), "v" + std::to_string(i + 1));
    writeFile(bundle_ + "/version.zelvo", "v0");
    ZAssetsManager::setResourceHost(server.host());
    ZAssetsManager manager(ZAssetsManager::resourceServerAddress().c_str(), storage_.c_str());

    EXPECT_FALSE(manager.checkUpdate());
    EXPECT_TRUE(manager.getPackageList().empty());
    // The walk stops after asking for v1000, a thousand steps past v0, and its list is empty.
    EXPECT_EQ(server.requests().back(), get("v1000"));
}

}  // namespace
}  // namespace assets_test
