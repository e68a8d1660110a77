// The shell as a process with --login-token: the game script's util.getSession requests the login
// panel, the panel delivers the token, the verification against a loopback login server sets the
// session, and the script receives it on a later call; the web view and movie it then opens show on the
// screen line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "LoginServer.h"
#include "ZelvoProcess.h"

using e2e::ZelvoRun;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

namespace {

// Asks for the session every quarter second until it comes, then shows it and, in the same frame, opens
// a web view and a movie.
const char* const kMainScript = R"(
var director = cc.Director.getInstance();
var size = director.getWinSize();
var scene = cc.Scene.create();
var label = cc.LabelTTF.create("waiting", "Arial", 24);
label.setPosition(cc.p(size.width / 2, size.height / 2));
scene.addChild(label);
director.replaceScene(scene);
var received = false;
scene.schedule(function () {
    var session = util.getSession();
    if (received || session === "")
        return;
    received = true;
    label.setString("session: " + session);
    util.showWebView("http://127.0.0.1/notice");
    util.playMovie("intro.mp4");
}, 0.25);
)";

TEST(LoginRunTest, GameScriptReceivesTheSessionOfTheLoginToken) {
    e2e::TempFolder folder;
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"main.js", "version.zelvo"});
    std::ofstream(bundle + "/main.js") << kMainScript;
    std::ofstream(bundle + "/intro.mp4") << "movie";
    const std::string token = "KY&token#1";
    const std::string session = "SESSION-E2E-0123456789";
    LoginServer server;
    server.answer(R"({"status":0,"session":")" + session + R"(","userid":"10086"})");

    const ZelvoRun run =
        e2e::runZelvo({"--bundle", bundle, "--documents", folder.path() + "/Documents", "--clock", "real",
                       "--login-host", server.host(), "--login-token", token},
                      {"wait-for session: ", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(server.targets(), Contains("/sdk/ios/ky/login.php?key=KY%26token%231"));
    EXPECT_THAT(server.keys(), Each(token));
    EXPECT_THAT(run.lines("screen: "), Contains("screen: session: " + session +
                                                " | web view: http://127.0.0.1/notice | movie: intro.mp4"));
    // The platform log names the token and the session only masked.
    for (const std::string& line : run.lines("")) {
        if (line.compare(0, 8, "screen: ") != 0) {
            EXPECT_THAT(line, Not(HasSubstr(token)));
            EXPECT_THAT(line, Not(HasSubstr(session)));
        }
    }
    EXPECT_THAT(run.lines("test login "), Not(testing::IsEmpty()));
}

}  // namespace
