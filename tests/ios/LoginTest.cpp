// The channel login flow in process with the real run loop: the session rule, the login panel, the
// verification request against a loopback login server and what its answers do to the session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "IOSServicesFixture.h"
#include "LoginServer.h"
#include "PlatformCallLog.h"
#include "ServerHosts.h"
#include "ZNativeUtils.h"
#include "ZScriptBridge.h"
#include "ZiOSHelper.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

class LoginTest : public IOSServicesFixture {
protected:
    void SetUp() override {
        IOSServicesFixture::SetUp();
        ServerHosts::setLoginHost(server.host());
    }
    void TearDown() override {
        IOSServicesFixture::TearDown();
        ServerHosts::setLoginHost("");
    }

    // Shows the panel through the session rule and logs in through it with the token; waits for the
    // verification's answer (or failure) to be handled.
    void logIn(const std::string& token, bool quickGame = false) {
        const size_t before = handled();
        ASSERT_EQ(ZNativeUtils::getSession(), ZiOSHelper::shared()->getSession());
        ASSERT_TRUE(root->userSdk()->isPanelShown());
        ASSERT_TRUE(quickGame ? ChannelAccountService::panelQuickGame(token)
                              : ChannelAccountService::panelLogin(token));
        ASSERT_TRUE(runUntil([&] { return handled() > before; }));
    }
    void verify(const std::string& answer) {
        server.answer(answer);
        const size_t before = handled();
        root->doLogin("T");
        ASSERT_TRUE(runUntil([&] { return handled() > before; }));
    }
    // Answers handled so far: each ends with "dic: " or "error: ".
    static size_t handled() {
        size_t n = 0;
        for (const std::string& line : logLines())
            n += line.compare(0, 5, "dic: ") == 0 || line.compare(0, 7, "error: ") == 0;
        return n;
    }
    void setState(const std::string& session, const std::string& userId) {
        ZiOSHelper::shared()->setSession(session);
        root->setUserId(userId);
    }
    void expectState(const std::string& session, const std::string& userId) {
        EXPECT_EQ(ZiOSHelper::shared()->getSession(), session);
        EXPECT_EQ(root->getUserId(), userId);
    }

    LoginServer server;
};

TEST(LoginBeforeAppearanceTest, ShowSdkBeforeTheRootViewAppearedDoesNothingAndGivesOne) {
    if (RootViewController::currentInstance())
        GTEST_SKIP() << "needs a process in which no root view has appeared; ctest runs each test alone";
    RootViewController root;
    EXPECT_EQ(ZNativeUtils::showSdk(), 1);
    EXPECT_EQ(ZNativeUtils::getSession(), "");
    EXPECT_FALSE(root.userSdk()->isPanelShown());
}

TEST_F(LoginTest, EmptySessionRequestsThePanelAndASessionDoesNot) {
    EXPECT_EQ(ZNativeUtils::getSession(), "");
    EXPECT_TRUE(root->userSdk()->isPanelShown());
    ASSERT_TRUE(ChannelAccountService::panelClose());

    setState("S-1", "");
    EXPECT_EQ(ZNativeUtils::getSession(), "S-1");
    EXPECT_FALSE(root->userSdk()->isPanelShown());
    EXPECT_EQ(ZNativeUtils::showSdk(), 1);
    EXPECT_TRUE(root->userSdk()->isPanelShown());
}

TEST_F(LoginTest, VerifiedTokenSetsSessionAndUserIdWithoutLoggingCredentials) {
    const std::string token = "tok&en=#1 +/令";
    const std::string session = "SESSION-0123456789";
    server.answer(R"({"status":0,"session":")" + session + R"(","userid":"42"})");
    logIn(token);

    expectState(session, "42");
    EXPECT_THAT(server.keys(), ElementsAre(token));
    EXPECT_THAT(server.targets(), ElementsAre("/sdk/ios/ky/login.php?key=tok%26en%3D%231%20%2B%2F%E4%BB%A4"));
    const std::vector<std::string> lines = logLines();
    EXPECT_THAT(lines, ElementsAre(StartsWith("test login "), StartsWith("response: "), StartsWith("dic: ")));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, testing::Not(HasSubstr(token)));
        EXPECT_THAT(line, testing::Not(HasSubstr(session)));
    }
    EXPECT_THAT(lines[2], HasSubstr("\"userid\":\"42\""));
    EXPECT_EQ(ZNativeUtils::getSession(), session);
}

TEST_F(LoginTest, AnswersThatAreNoVerifiedLoginKeepTheSession) {
    const struct {
        const char* answer;
        const char* session;  // afterwards
        const char* userId;
        size_t logLines;
    } cases[] = {
        {R"({"status":1,"session":"NEW","userid":"9"})", "OLD", "7", 3},
        {R"({"status":"-1","session":"NEW"})", "OLD", "7", 3},
        {"<html>502 Bad Gateway</html>", "OLD", "7", 4},
        {"", "OLD", "7", 4},
        {R"([{"status":0,"session":"NEW","userid":"9"}])", "OLD", "7", 4},
        {R"("NEW")", "OLD", "7", 4},
        // Without "status" an object still counts as verified; a missing member reads as empty.
        {R"({"session":"NEW"})", "NEW", "", 3},
        {R"({"status":0,"userid":9})", "", "9", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        setState("OLD", "7");
        PlatformCallLog::clear();
        verify(c.answer);
        expectState(c.session, c.userId);
        EXPECT_EQ(logLines().size(), c.logLines);
    }
}

TEST_F(LoginTest, TransportFailureLogsItsTwoLinesAndChangesNothing) {
    setState("OLD", "7");
    ServerHosts::setLoginHost("127.0.0.1:1");  // nothing listens on port 1
    root->doLogin("T");
    ASSERT_TRUE(runUntil([] { return handled() > 0; }));
    EXPECT_THAT(logLines(),
                ElementsAre(StartsWith("test login "), "request failed...", StartsWith("error: ")));
    EXPECT_GT(logLines()[2].size(), 7u);
    expectState("OLD", "7");
}

TEST_F(LoginTest, SecondVerifiedLoginWinsAndLogOutKeepsTheSession) {
    std::vector<std::string> evaluated;
    ZScriptBridge::setEvaluator([&evaluated](const char* text) { evaluated.push_back(text); });
    server.answer(R"({"status":0,"session":"FIRST-SESSION","userid":"1"})");
    server.answer(R"({"status":0,"session":"SECOND-SESSION","userid":"2"})");
    logIn("A");
    setState("", root->getUserId());
    logIn("B", true);
    expectState("SECOND-SESSION", "2");
    EXPECT_THAT(server.keys(), ElementsAre("A", "B"));

    // The account service's log-out: the game's log-off text, the session stays.
    ASSERT_TRUE(ChannelAccountService::logOut());
    EXPECT_THAT(evaluated, ElementsAre("$.setSessionKey('');director.replaceScene(new ZVSceneUserLogin());"));
    expectState("SECOND-SESSION", "2");
    ZScriptBridge::setEvaluator(nullptr);
}

}  // namespace
