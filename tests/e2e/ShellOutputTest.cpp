// What a developer sees of the shell as a process: the scripts' log lines and errors, a refused setting,
// and a run at a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ControlInput.h"
#include "DemoServer.h"
#include "LoopbackServer.h"
#include "UpdateImages.h"
#include "assets-manager/UnpackJournal.h"
#include "ZelvoProcess.h"

using e2e::ScopedVariable;
using e2e::ZelvoRun;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST(ShellOutputTest, ScriptLogLinesAndErrorsReachStandardErrorWithFileAndLine) {
    const struct {
        const char* script;
        const char* error;  // after the file name
    } cases[] = {
        {"cc.log('about to fail');\nnoSuchFunction();\n",
         "/main.js:2:ReferenceError: noSuchFunction is not defined"},
        {"cc.log('about to fail');\n\nthrow new Error('thrown');\n", "/main.js:3:Error: thrown"},
        {"var x = ;\n", "/main.js:1:SyntaxError"},
    };
    for (const auto& c : cases) {
        e2e::TempFolder folder;
        const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
        std::ofstream(bundle + "/main.js") << c.script;
        const ZelvoRun run = e2e::runZelvo(
            {"--bundle", bundle, "--documents", folder.path() + "/Documents", "--exit-after-frames", "30"},
            {});

        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.lines("js error: "), ElementsAre(StartsWith("js error: " + bundle + c.error)))
            << run.err;
        if (std::string(c.script).find("cc.log") != std::string::npos) {
            EXPECT_THAT(run.lines("js: "), ElementsAre("js: about to fail"));
        }
    }
}

TEST(ShellOutputTest, EachBadSettingGivesOneLineAndStatus2) {
    e2e::TempFolder folder;
    const struct {
        std::vector<std::string> settings;
        std::pair<std::string, std::string> variable;
        std::string line;
    } cases[] = {
        {{"--resource-host", "127.0.0.1:99999"},
         {},
         "--resource-host expects HOST or HOST:PORT with a port from 1 to 65535, not \"127.0.0.1:99999\""},
        {{"--resource-host", "127.0.0.1:abc"}, {}, "--resource-host expects HOST or HOST:PORT"},
        {{}, {"ZELVO_LOGIN_HOST", "127.0.0.1:0"}, "ZELVO_LOGIN_HOST expects HOST or HOST:PORT"},
        {{"--exit-after", "inf"}, {}, "--exit-after expects a decimal number above 0, not \"inf\""},
        {{"--exit-after", "0x10"}, {}, "--exit-after expects a decimal number above 0"},
        {{"--control", folder.path()}, {}, "--control expects - or a file, not \"" + folder.path() + "\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> settings = {"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents",
                                             folder.path() + "/Documents"};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        ScopedVariable variable(c.variable.first, c.variable.second);
        const ZelvoRun run = e2e::runZelvo(settings, {});

        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_THAT(run.err, StartsWith("zelvo: " + c.line));
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    // A folder that exists but where no file can be made, which access() lets pass for root: not a bad
    // value but an unusable folder, status 1 as for any Documents folder that cannot be used.
    const ZelvoRun proc = e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", "/proc"}, {});
    EXPECT_EQ(proc.status, 1);
    EXPECT_THAT(proc.err, StartsWith("zelvo: cannot use \"/proc\" as the Documents folder: "));

    // A flag replaces its variable, which is then not looked at (the runs here all say --clock fast).
    ScopedVariable clock("ZELVO_CLOCK", "bogus");
    const ZelvoRun run = e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents",
                                        folder.path() + "/Documents", "--exit-after-frames", "3"},
                                       {});
    EXPECT_EQ(run.status, 0) << run.err;
}

// The lines at start say what the update screen will find, as it will find it: the local version from
// "tmpdir" first, then the bundle, after a killed unpacking has been undone; images from "tmpdir" too. The
// dialog's images count only where a dialog can show: with a version and a resource server to ask.
TEST(ShellOutputTest, TheStartLinesTellWhatTheUpdateScreenWillLackWithAndWithoutALocalVersion) {
    for (const char* image : UpdateImages::kAll)
        EXPECT_TRUE(e2e::fileExists(std::string(ZELVO_DEMO_DIR "/bundle/") + image)) << image;

    const std::string screen =
        "res/loader.jpg, res/ui_loading_frame.png, res/ui_loading_frame_bar.png, "
        "res/ui_loading_frame_light.png";
    const std::string all =
        "res/loader.jpg, res/ui/ui_message_bg.png, res/ui/shop/ui_shop_unselectpack_btn.png, "
        "res/ui/shop/ui_shop_selectpack_btn.png, res/ui/ui_sure_text.png, "
        "res/ui_loading_frame.png, res/ui_loading_frame_bar.png, res/ui_loading_frame_light.png";
    const std::string button = "; without its button's image the update dialog cannot then be confirmed";
    const std::string without = "; the update screen shows without them";
    const struct {
        const char* name;
        std::vector<std::string> leaveOut;
        std::vector<std::pair<std::string, std::string>> tmpdir;  // a name and its bytes, or "" for the
                                                                  // demo bundle's file of that name
        bool killedUnpack;  // the tmpdir files were added by an unpacking that was killed
        bool server;        // a --resource-host is given
        std::string line;   // after "lacks images of the update screen: "; empty: no line
        bool checkLine;     // the line that the update check will fail
    } cases[] = {
        {"only main.js and version.zelvo", {"res"}, {}, false, true, all + button, false},
        {"only main.js and version.zelvo, no server", {"res"}, {}, false, false, screen + without, true},
        {"no background", {"res/loader.jpg"}, {}, false, false, "res/loader.jpg" + without, true},
        {"the demo's", {}, {}, false, false, "", true},
        {"no version, no images", {"res", "version.zelvo"}, {}, false, true, screen + without, false},
        {"no version, no images of the dialog", {"res/ui", "version.zelvo"}, {}, false, true, "", false},
        {"an empty version in tmpdir",
         {"res"},
         {{"version.zelvo", " \n"}},
         false,
         true,
         screen + without,
         false},
        {"a version and the images in tmpdir only",
         {"res"},
         {{"res/loader.jpg", ""},
          {"res/ui/ui_message_bg.png", ""},
          {"res/ui/shop/ui_shop_unselectpack_btn.png", ""},
          {"res/ui/shop/ui_shop_selectpack_btn.png", ""},
          {"res/ui/ui_sure_text.png", ""},
          {"res/ui_loading_frame.png", ""},
          {"res/ui_loading_frame_bar.png", ""},
          {"res/ui_loading_frame_light.png", ""}},
         false,
         true,
         "",
         false},
        {"a version in tmpdir only", {"version.zelvo"}, {{"version.zelvo", "1.1"}}, false, false, "", true},
        // The engine looks for a scrambled image in the bundle alone.
        {"the background scrambled in tmpdir only",
         {"res/loader.jpg"},
         {{"res/loader.jpgzelvo", "scrambled"}},
         false,
         false,
         "res/loader.jpg" + without,
         true},
        {"a version that a killed unpacking brought",
         {"res", "version.zelvo"},
         {{"version.zelvo", "1.1"}},
         true,
         true,
         screen + without,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempFolder folder;
        const std::string bundle = e2e::copyDemoBundle(folder.path(), {});
        for (const std::string& name : c.leaveOut)
            std::filesystem::remove_all(bundle + "/" + name);
        const std::string tmpdir = folder.path() + "/Documents/tmpdir/";
        std::filesystem::create_directories(tmpdir);
        cocos2d::extension::UnpackJournal journal(tmpdir);
        if (c.killedUnpack) {
            ASSERT_TRUE(journal.open());
        }
        for (const auto& file : c.tmpdir) {
            if (c.killedUnpack) {
                ASSERT_TRUE(journal.recordFile(file.first));
            }
            std::filesystem::create_directories(std::filesystem::path(tmpdir + file.first).parent_path());
            if (file.second.empty())
                std::filesystem::copy_file(ZELVO_DEMO_DIR "/bundle/" + file.first, tmpdir + file.first);
            else
                std::ofstream(tmpdir + file.first) << file.second;
        }

        std::vector<std::string> arguments = {
            "--bundle", bundle, "--documents", folder.path() + "/Documents", "--exit-after-frames", "3"};
        if (c.server) {
            arguments.push_back("--resource-host");
            arguments.push_back("127.0.0.1:" + std::to_string(closedPort()));
        }
        const ZelvoRun run = e2e::runZelvo(arguments, {});

        EXPECT_EQ(run.status, 0) << run.err;
        const std::string prefix = "zelvo: the bundle folder \"" + bundle + "\" lacks ";
        if (c.line.empty())
            EXPECT_THAT(run.lines(prefix), testing::IsEmpty());
        else
            EXPECT_THAT(run.lines(prefix), ElementsAre(prefix + "images of the update screen: " + c.line));
        EXPECT_EQ(run.lines("zelvo: no --resource-host given: ").size(), c.checkLine ? 1u : 0u) << run.err;
        // Without a dialog the screen loads its own images alone: exactly the named ones fail.
        for (const char* image : UpdateImages::kScreen) {
            EXPECT_EQ(run.out.find(std::string("CCIMAGE FAILED: ") + image + "\n") != std::string::npos,
                      c.line.find(image) != std::string::npos)
                << image;
        }
    }
}

TEST(ShellOutputTest, ARefusedConnectionIsLoggedWithItsAddressAndReason) {
    const std::string host = "127.0.0.1:" + std::to_string(closedPort());
    e2e::TempFolder folder;
    const ZelvoRun run = e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents",
                                        folder.path() + "/Documents", "--resource-host", host},
                                       {"wait-for main.js of the bundle", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("Cocos2d: AssetsManager: GET http://" + host + "/kpt/1.0/version.txt? failed: "));
    EXPECT_THAT(run.out, HasSubstr("Couldn't connect to server"));
    EXPECT_THAT(run.lines("screen: "), testing::Contains("screen: 更新失败，请检查网络设置！"));
    EXPECT_THAT(run.out, HasSubstr("Cocos2d: Entering the game with resource version 1.0\n"));
}

TEST(ShellOutputTest, AtATerminalThePercentageStaysOnOneLineAndCtrlDQuits) {
    DemoServer server;
    DemoServer::Options options;
    options.packages = ZELVO_DEMO_DIR "/packages";
    options.paddingBytes = 256 * 1024;
    options.bytesPerSecond = 1024 * 1024;
    std::string error;
    ASSERT_TRUE(server.start(options, 0, &error)) << error;
    e2e::TempFolder folder;

    const ZelvoRun run = e2e::runZelvoAtTerminal(
        {"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", folder.path() + "/Documents", "--resource-host",
         "127.0.0.1:" + std::to_string(server.port())},
        {{"", "wait-for 发现新资源啦\n\nwait-for main.js of package\nno-such-command " + repeated("下", 70) +
                  "\n"},
         {"control: unknown command", "\x04"}});

    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("control: waiting for the screen to show \"main.js of package\""));
    EXPECT_THAT(run.out, HasSubstr("Entering the game with resource version 1.2"));
    EXPECT_THAT(run.out, HasSubstr("screen: Zelvo demo: main.js of package 1.2"));
    // The first 80 characters of the unknown line, whole characters.
    EXPECT_THAT(run.out,
                HasSubstr("control: unknown command \"no-such-command " + repeated("下", 64) + "\"...\r\n"));
    EXPECT_THAT(run.out, HasSubstr("control: end of input"));
    // Earlier percentages were redrawn on the line that ends with 100%.
    const size_t full = run.out.find("screen: 下载100%...");
    ASSERT_NE(full, std::string::npos) << run.out;
    const size_t lineStart = run.out.rfind('\n', full) + 1;
    EXPECT_THAT(run.out.substr(lineStart, full - lineStart), HasSubstr("\rscreen: 下载")) << run.out;
}

// A terminal is read ahead: a line typed behind a wait-for takes its turn, while a quit line or the end of
// input ends the run at once, dropping the wait-for.
TEST(ShellOutputTest, AtATerminalQuitAndCtrlDEndAWaitAtOnceAndOtherLinesWaitTheirTurn) {
    DemoServer server;
    DemoServer::Options options;
    options.packages = ZELVO_DEMO_DIR "/packages";
    std::string error;
    ASSERT_TRUE(server.start(options, 0, &error)) << error;
    for (const e2e::TerminalEnd& c : e2e::kTerminalEnds) {
        SCOPED_TRACE(c.typed);
        e2e::TempFolder folder;
        const ZelvoRun run = e2e::runZelvoAtTerminal(
            {"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", folder.path() + "/Documents",
             "--resource-host", "127.0.0.1:" + std::to_string(server.port())},
            {{"", "wait-for 发现新资源啦\nstatus\n"},
             {"status: frames", "wait-for never shown\n"},
             {"control: waiting for the screen to show", c.typed}});

        EXPECT_EQ(run.status, 0) << run.out;
        const size_t dialog = run.out.find("screen: 发现新资源啦");
        ASSERT_NE(dialog, std::string::npos) << run.out;
        EXPECT_GT(run.out.find("status: frames"), dialog) << run.out;
        EXPECT_THAT(run.out, HasSubstr(std::string(c.said != nullptr ? c.said : "") +
                                       (c.said != nullptr ? "\r\n" : "") +
                                       "control: wait-for \"never shown\" dropped\r\n"));
        EXPECT_THAT(run.out, Not(HasSubstr("stopping (--exit-after)")));
    }
}

// A line is read in bounded pieces: one beyond the bound is dropped to its end as an unknown command, and
// the line after it is read whole.
TEST(ShellOutputTest, AControlLineBeyondTheBoundIsAnUnknownCommandAndTheNextLineRuns) {
    const size_t bound = ControlInput::kMaxLineBytes;
    e2e::TempFolder folder;
    const ZelvoRun run =
        e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", folder.path() + "/Documents"},
                      {"#" + std::string(bound - 1, 'a'), "#" + std::string(bound, 'b'), "status", "quit"});

    EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
    EXPECT_THAT(run.lines("control: "),
                ElementsAre("control: unknown command \"#" + std::string(79, 'b') + "\"..."));
    EXPECT_THAT(run.lines("status: "), testing::SizeIs(1));
}

// An unknown line is quoted as the screen line shows a text: no escape sequence or NUL reaches the terminal.
// The cut counts the line's own characters, before they are escaped. A wait-for's text is echoed the same
// way (uncut); it waits for good, so the run ends by its time limit (frames of the fast clock could all pass
// before the lines are read).
TEST(ShellOutputTest, AnUnknownCommandIsQuotedWithItsControlBytesEscaped) {
    const struct {
        std::string line;
        std::string quoted;
    } cases[] = {
        {std::string("no-such\x1b[2J\0end", 15), "\"no-such\\x1B[2J\\x00end\""},
        {"tab\there\rdel\x7f", "\"tab\\x09here\\x0Ddel\\x7F\""},
        {std::string(79, 'x') + "\x1b" + "[31m", "\"" + std::string(79, 'x') + "\\x1B\"..."},
    };
    std::vector<std::string> control;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        control.push_back(c.line);
        expected.push_back("control: unknown command " + c.quoted);
    }
    control.push_back("wait-for never\x1b[2J");
    expected.push_back("control: waiting for the screen to show \"never\\x1B[2J\"");
    e2e::TempFolder folder;
    const ZelvoRun run = e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents",
                                        folder.path() + "/Documents", "--exit-after", "10"},
                                       control);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines("control: "), expected);
}

TEST(DemoServerTest, APortTakenByAnotherServerIsRefusedWithItsReason) {
    DemoServer::Options options;
    options.packages = ZELVO_DEMO_DIR "/packages";
    DemoServer first;
    std::string error;
    ASSERT_TRUE(first.start(options, 0, &error)) << error;

    DemoServer second;
    EXPECT_FALSE(second.start(options, first.port(), &error));
    EXPECT_EQ(error,
              "cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": address already in use");
}

}  // namespace
