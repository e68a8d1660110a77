#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>

#include "NSLog.h"
#include "NSSearchPath.h"
#include "PlatformCallLog.h"
#include "PlatformProcess.h"
#include "UIDevice.h"

namespace {

TEST(PlatformLogTest, EachCallIsOneLineOnStandardError) {
    testing::internal::CaptureStderr();
    NSLog("bundle id: %s  version: %s", "com.example.cards", "1.0");
    NSLog("two\nlines\r\n");
    NSLog("%s", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bundle id: com.example.cards  version: 1.0\n"
              "two\\nlines\n"
              "\n");
}

TEST(PlatformLogTest, ProcessSetUpKeepsTheCLocaleIgnoresSigpipeAndMayBeRepeated) {
    setlocale(LC_ALL, "C.UTF-8");
    signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(PlatformSetUpProcess());
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    struct sigaction action;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    raise(SIGPIPE);  // survives
    EXPECT_TRUE(PlatformSetUpProcess());
}

TEST(PlatformLogTest, SettingsReadBack) {
    UIDevice* device = UIDevice::currentDevice();
    const struct {
        const char* version;
        float value;
    } versions[] = {{"6.1", 6.1f}, {"5.1.1", 5.1f}, {"6", 6.0f}, {"", 0.0f}, {"beta", 0.0f}};
    for (const auto& v : versions) {
        device->setSystemVersion(v.version);
        EXPECT_FLOAT_EQ(device->systemVersionFloat(), v.value) << v.version;
    }
    device->setSystemVersion("6.1");

    NSSetDocumentDirectory("~/Docs");
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true),
              std::vector<std::string>{home + "/Docs"});
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, false),
              std::vector<std::string>{"~/Docs"});
}

}  // namespace
