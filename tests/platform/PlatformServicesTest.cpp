// The platform services behind the iOS native services: hit-testing, notifications, the JSON reader,
// address escaping and the channel's login panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlatformCallLog.h"
#include "UIKit.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCRunLoop;

namespace {

// Runs the run loop's waiting tasks.
void turnRunLoop() {
    bool done = false;
    CCRunLoop::sharedRunLoop()->post([&done] { done = true; });
    ASSERT_TRUE(CCRunLoop::sharedRunLoop()->runUntil([&done] { return done; }, 10));
}

TEST(HitTestTest, TopmostVisibleDeepestViewTakesTheTouch) {
    UIView root(CGRectMake(0, 0, 480, 320));
    auto below = std::make_shared<UIView>(CGRectMake(0, 0, 480, 320));
    auto panel = std::make_shared<UIView>(CGRectMake(100, 50, 200, 100));
    auto inner = std::make_shared<UIView>(CGRectMake(10, 10, 20, 20));  // at 110..130, 60..80 in root
    auto hidden = std::make_shared<UIView>(CGRectMake(0, 0, 480, 320));
    auto faded = std::make_shared<UIView>(CGRectMake(0, 0, 480, 320));
    root.addSubview(below);
    root.addSubview(panel);
    panel->addSubview(inner);
    root.addSubview(hidden);
    root.addSubview(faded);
    hidden->setHidden(true);
    faded->setAlpha(0);

    const struct {
        CGPoint point;
        std::shared_ptr<UIView> expected;
    } cases[] = {
        {{115, 65}, inner},  {{110, 60}, inner},   {{130, 80}, panel},
        {{299, 149}, panel}, {{300, 150}, below},  {{5, 5}, below},
        {{479, 319}, below}, {{480, 10}, nullptr}, {{-1, 10}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(root.hitTestSubviews(c.point), c.expected);
    }
}

TEST(HitTestTest, ButtonSendsItsActionsAndMayRemoveItselfMeanwhile) {
    UIView root(CGRectMake(0, 0, 480, 320));
    std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(root.bounds());
    std::vector<UIView*> senders;
    button->addTarget(
        [&senders](UIView* sender) {
            senders.push_back(sender);
            sender->removeFromSuperview();
        },
        UIControlEventTouchUpInside);
    button->addTarget([&senders](UIView*) { senders.push_back(nullptr); }, 1u << 0);
    root.addSubview(button);
    UIButton* raw = button.get();
    button.reset();

    std::shared_ptr<UIView> hit = root.hitTestSubviews(CGPoint{1, 1});
    ASSERT_EQ(hit.get(), raw);
    hit->tap();
    EXPECT_EQ(senders, std::vector<UIView*>{raw});
    EXPECT_TRUE(root.subviews().empty());
}

TEST(NotificationCenterTest, ObserversByNameAndSenderInTheirOrder) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    std::vector<std::string> calls;
    int anyObserver = 0, senderObserver = 0, otherObserver = 0;
    center->addObserver(
        &anyObserver, [&calls](const NSNotification&) { calls.push_back("any"); }, "done", nullptr);
    center->addObserver(
        &senderObserver, [&calls](const NSNotification&) { calls.push_back("a"); }, "done", a.get());
    center->addObserver(
        &otherObserver, [&calls](const NSNotification&) { calls.push_back("other"); }, "started", nullptr);

    center->postNotification(NSNotification{"done", a});
    center->postNotification(NSNotification{"done", b});
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "a", "any"}));

    // An observer removed by an earlier one's call is not called any more.
    calls.clear();
    center->removeObserver(&anyObserver);
    center->removeObserver(&senderObserver);
    center->addObserver(
        &anyObserver, [&](const NSNotification&) { center->removeObserver(&senderObserver); }, "done",
        nullptr);
    center->addObserver(
        &senderObserver, [&calls](const NSNotification&) { calls.push_back("a"); }, "done", nullptr);
    center->postNotification(NSNotification{"done", a});
    EXPECT_TRUE(calls.empty());

    center->removeObserver(&anyObserver);
    center->removeObserver(&otherObserver);
    center->postNotification(NSNotification{"started", a});
    EXPECT_TRUE(calls.empty());
}

TEST(JSONReaderTest, TypedAccessorsNeverThrow) {
    const struct {
        const char* text;
        bool parsed, object;
        int status;
        const char* session;
    } cases[] = {
        {R"({"status":0,"session":"S1","userid":"7"})", true, true, 0, "S1"},
        {R"({"status":"3","session":12})", true, true, 3, "12"},
        {R"({"status":" -2x","session":true})", true, true, -2, "true"},
        {R"({"status":4.9,"session":null})", true, true, 4, ""},
        {R"({"status":1e300,"session":["S"]})", true, true, 2147483647, ""},
        {R"({"status":-1e300,"session":{"a":1}})", true, true, -2147483648, ""},
        {R"({"status":true})", true, true, 1, ""},
        {R"({"status":"none"})", true, true, 0, ""},
        {R"({})", true, true, 0, ""},
        {R"([{"status":1}])", true, false, 0, ""},
        {R"("text")", true, false, 0, ""},
        {R"({"status":1)", false, false, 0, ""},
        {"", false, false, 0, ""},
        {"<html>error</html>", false, false, 0, ""},
        {"{\"session\":\"\xff\"}", false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const JSONReader reader = JSONReader::parse(c.text);
        EXPECT_EQ(reader.parsed(), c.parsed);
        EXPECT_EQ(reader.isObject(), c.object);
        EXPECT_EQ(reader.intForKey("status"), c.status);
        EXPECT_EQ(reader.stringForKey("session"), c.session);
        EXPECT_FALSE(reader.description({"session"}).empty());
    }
}

TEST(JSONReaderTest, DescriptionMasksCredentialsAndStaysFlat) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const JSONReader reader =
        JSONReader::parse(R"({"status":0,"session":"0123456789abcdef","userid":"42","more":)" + deep + "}");
    EXPECT_EQ(reader.description({"session"}),
              R"x({"more":[…],"session":"012…(16)","status":0,"userid":"42"})x");
    EXPECT_EQ(JSONReader::parse("[1]").description(), "(an array)");
    EXPECT_EQ(JSONReader::parse("nope").description(), "(not JSON)");
    EXPECT_EQ(maskedCredential("short"), "…(5)");
}

TEST(NSURLTest, PercentEncodingKeepsOnlyTheUnreservedSet) {
    EXPECT_EQ(NSURLPercentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(NSURLPercentEncode("a&b=c#d e+f/?%"), "a%26b%3Dc%23d%20e%2Bf%2F%3F%25");
    EXPECT_EQ(NSURLPercentEncode("令"), "%E4%BB%A4");
    EXPECT_EQ(NSURL::URLWithString("http://h/a/intro.mp4?x=/y#z").lastPathComponent(), "intro.mp4");
    EXPECT_EQ(NSURL::fileURLWithPath("/b/intro.mp4").absoluteString(), "file:///b/intro.mp4");
}

// Notes the account service's callbacks.
struct AccountEvents : ChannelAccountServiceDelegate {
    void userLoginWithserviceTokenKey(const std::string& token) override {
        events.push_back("login " + token);
    }
    void quickGameWithserviceTokenKey(const std::string& token) override {
        events.push_back("quick " + token);
    }
    void userLoginOut() override { events.push_back("logout"); }
    void closeWindow() override { events.push_back("close"); }
    std::vector<std::string> events;
};

TEST(LoginPanelTest, HostCommandsDeliverOnlyWhileThePanelIsShown) {
    ChannelAccountService::setLoginToken("");
    AccountEvents delegate;
    ChannelAccountService service;
    service.setDelegate(&delegate);

    EXPECT_FALSE(ChannelAccountService::panelLogin("T"));
    EXPECT_FALSE(ChannelAccountService::panelQuickGame("T"));
    EXPECT_FALSE(ChannelAccountService::panelClose());
    EXPECT_FALSE(ChannelAccountService::logOut());

    service.showLoginPanel();
    turnRunLoop();
    EXPECT_TRUE(service.isPanelShown());  // no token set: it waits
    EXPECT_TRUE(ChannelAccountService::panelClose());
    EXPECT_FALSE(ChannelAccountService::logOut());
    service.showLoginPanel();
    EXPECT_TRUE(ChannelAccountService::panelLogin("A&1"));
    EXPECT_FALSE(ChannelAccountService::panelLogin("again"));  // closed once it delivered
    service.showLoginPanel();
    EXPECT_TRUE(ChannelAccountService::panelQuickGame("B"));
    EXPECT_TRUE(ChannelAccountService::logOut());
    EXPECT_FALSE(ChannelAccountService::logOut());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"close", "login A&1", "quick B", "logout"}));
    EXPECT_FALSE(ChannelAccountService::anyPanelShown());
}

TEST(LoginPanelTest, SetTokenIsDeliveredOnALaterTurnOnceAndNotAfterClosing) {
    ChannelAccountService::setLoginToken("TOKEN-1");
    AccountEvents delegate;
    auto service = std::make_unique<ChannelAccountService>();
    service->setDelegate(&delegate);

    service->showLoginPanel();
    service->showLoginPanel();
    EXPECT_TRUE(delegate.events.empty());
    turnRunLoop();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"login TOKEN-1"});
    EXPECT_FALSE(service->isPanelShown());

    // Closed before its turn, or gone: nothing more is delivered.
    service->showLoginPanel();
    EXPECT_TRUE(ChannelAccountService::panelClose());
    service->showLoginPanel();
    service.reset();
    turnRunLoop();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"login TOKEN-1", "close"}));
    ChannelAccountService::setLoginToken("");
}

}  // namespace
