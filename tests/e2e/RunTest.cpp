// The shell as a process: the whole road from the start to the game's script, driven through the control
// input against a loopback resource server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "DemoServer.h"
#include "ZelvoProcess.h"

using e2e::ZelvoRun;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

using e2e::kBundleScreen;
using e2e::kPackageScreen;

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        DemoServer::Options options;
        options.packages = ZELVO_DEMO_DIR "/packages";
        options.paddingBytes = 64 * 1024;
        std::string error;
        ASSERT_TRUE(server.start(options, 0, &error)) << error;
    }

    ZelvoRun run(const std::string& bundle, const std::vector<std::string>& control) {
        return e2e::runZelvo({"--bundle", bundle, "--documents", documents(), "--resource-host",
                              "127.0.0.1:" + std::to_string(server.port())},
                             control);
    }

    std::string documents() const { return folder.path() + "/Documents"; }

    e2e::TempFolder folder;
    DemoServer server;
};

TEST_F(RunTest, WithoutVersionFileEntersAtOnceWithoutAnyRequest) {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    const ZelvoRun result = run(bundle, {"wait-for main.js of the bundle", "quit"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(server.requests(), IsEmpty());
    EXPECT_THAT(result.lines("screen: "), ElementsAre("screen: 正在检查资源版本...", kBundleScreen));
    EXPECT_THAT(result.out, HasSubstr("Cocos2d: Load main.js\n"));
}

TEST_F(RunTest, ChainAnsweredWithATapIsUnpackedAndItsMainScriptRuns) {
    const ZelvoRun result =
        run(ZELVO_DEMO_DIR "/bundle", {"wait-for 发现新资源啦", "", "wait-for main.js of package", "quit"});

    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> screens = result.lines("screen: ");
    ASSERT_GE(screens.size(), 4u) << result.err;
    EXPECT_EQ(screens[1], "screen: 发现新资源啦 | 约有0.1M数据需要下载，是否继续?");
    EXPECT_EQ(screens[screens.size() - 2], "screen: 下载100%...");
    EXPECT_EQ(screens.back(), kPackageScreen);
    EXPECT_THAT(result.err, Not(HasSubstr(kBundleScreen)));

    const std::string tmpdir = documents() + "/tmpdir/";
    EXPECT_EQ(e2e::readFile(tmpdir + "version.zelvo"), "1.2\n");
    EXPECT_TRUE(e2e::fileExists(tmpdir + "res/news.txt"));
    EXPECT_TRUE(e2e::fileExists(tmpdir + "main.js"));
    EXPECT_FALSE(e2e::fileExists(tmpdir + "cocos2dx-update-temp-package.zip"));
    EXPECT_THAT(server.requests(), ElementsAre("GET /kpt/1.0/version.txt", "HEAD /kpt/1.1/package.zip",
                                               "GET /kpt/1.1/version.txt", "HEAD /kpt/1.2/package.zip",
                                               "GET /kpt/1.2/version.txt", "GET /kpt/1.1/package.zip",
                                               "GET /kpt/1.2/package.zip"));
}

TEST_F(RunTest, LifeCycleEventsReachTheDirector) {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    const ZelvoRun result = run(
        bundle, {"wait-for main.js of the bundle", "resign", "status", "activate", "status", "background",
                 "status", "foreground", "status", "memory-warning", "no-such-command", "status", "quit"});

    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> states;
    for (const std::string& line : result.lines("status: "))
        states.push_back(line.substr(line.find("director=")));
    EXPECT_THAT(states, ElementsAre("director=paused animation=on music=silent app=inactive",
                                    "director=running animation=on music=silent app=active",
                                    "director=paused animation=off music=silent app=background",
                                    "director=running animation=on music=silent app=active",
                                    "director=running animation=on music=silent app=active"));
    EXPECT_THAT(result.lines("control: unknown"), ElementsAre("control: unknown command \"no-such-command\""));
    // The memory warning left the game's scene as it was.
    EXPECT_EQ(result.lines("screen: ").back(), kBundleScreen);
}

TEST_F(RunTest, TextTypedIntoTheEditBoxAndTheMessageBoxShowOnTheScreenLine) {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    const ZelvoRun result =
        run(bundle, {"wait-for main.js of the bundle", "type Ada Lovelace", "wait-for [Ada Lovelace]",
                     "key menu", "wait-for Hello", "press", "press", "type", "quit"});

    EXPECT_EQ(result.status, 0) << result.err;
    const std::string game = "screen: Zelvo demo: main.js of the bundle (1.0) | ";
    EXPECT_THAT(result.lines("screen: "),
                ElementsAre("screen: 正在检查资源版本...", kBundleScreen, game + "[Ada Lovelace]",
                            game + "[Ada Lovelace] | Zelvo demo | Hello, Ada Lovelace!",
                            game + "[Ada Lovelace]", kBundleScreen));
    // The second press finds neither a message box nor a menu item.
    EXPECT_THAT(result.lines("control: there is no"), ElementsAre("control: there is no menu item to press"));
}

TEST_F(RunTest, EnteringStartsTheAnalyticsSessionAndLogsTheEntry) {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    const ZelvoRun result = run(bundle, {"wait-for main.js of the bundle", "quit"});
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<nlohmann::json> lines;
    std::istringstream in(e2e::readFile(documents() + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["op"], "startSession");
    EXPECT_EQ(lines[0]["key"], "K7DQ2WZ9M4XA1TB6RN3V");
    EXPECT_EQ(lines[1]["op"], "logEvent");
    EXPECT_EQ(lines[1]["event"], "[ios KY]");
}

TEST_F(RunTest, RefusesToStartWithoutAUsableDocumentsFolder) {
    const std::string notAFolder = folder.path() + "/file";
    std::ofstream(notAFolder) << "x";
    const ZelvoRun result =
        e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", notAFolder + "/Documents"}, {});

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err,
                HasSubstr("zelvo: cannot use \"" + notAFolder + "/Documents\" as the Documents folder"));
    EXPECT_THAT(result.out, Not(HasSubstr("Load main.js")));
}

}  // namespace
