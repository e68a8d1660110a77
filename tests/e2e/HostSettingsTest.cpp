// The host's settings: environment first, the command line over it, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HostSettings.h"

using testing::HasSubstr;

namespace {

struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<const char*> args;
    HostSettingsResult result;
    const char* error;  // a part of the error text, for kError
    std::function<void(const HostSettings&)> check;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HostSettingsTest : public testing::TestWithParam<Case> {};

TEST_P(HostSettingsTest, Parses) {
    const Case& c = GetParam();
    std::vector<const char*> argv = {"zelvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    HostSettings settings;
    std::string error;
    const HostSettingsResult result = parseHostSettings(
        static_cast<int>(argv.size()), argv.data(),
        [&c](const char* name) {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        },
        &settings, &error);

    ASSERT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << error;
    if (c.error != nullptr) {
        EXPECT_THAT(error, HasSubstr(c.error));
    }
    if (c.check) {
        c.check(settings);
    }
}

using cocos2d::CCRunLoop;

INSTANTIATE_TEST_SUITE_P(
    Cases, HostSettingsTest,
    testing::Values(
        Case{"EnvironmentAlone",
             {{"ZELVO_CLOCK", "fast"}, {"ZELVO_BUNDLE", "/b"}},
             {},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) {
                 EXPECT_EQ(s.clock, CCRunLoop::kClockFast);
                 EXPECT_EQ(s.bundle, "/b");
             }},
        Case{"CommandLineWins",
             {{"ZELVO_RESOURCE_HOST", "env:1"}},
             {"--resource-host", "arg:2"},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) { EXPECT_EQ(s.resourceHost, "arg:2"); }},
        Case{"FlagReplacesABadVariable",
             {{"ZELVO_CLOCK", "bogus"}, {"ZELVO_EXIT_AFTER", "inf"}},
             {"--clock", "fast", "--exit-after", "0.5"},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) {
                 EXPECT_EQ(s.clock, CCRunLoop::kClockFast);
                 EXPECT_DOUBLE_EQ(s.exitAfterSeconds, 0.5);
             }},
        Case{"HostForms",
             {},
             {"--resource-host", "[::1]:8080", "--upload-host", "upload.test", "--login-host",
              "127.0.0.1:65535"},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) {
                 EXPECT_EQ(s.resourceHost, "[::1]:8080");
                 EXPECT_EQ(s.uploadHost, "upload.test");
                 EXPECT_EQ(s.loginHost, "127.0.0.1:65535");
             }},
        Case{"ValueAfterEquals",
             {},
             {"--exit-after=2.5", "--exit-after-frames", "120", "--update-answer", "error:no network"},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) {
                 EXPECT_DOUBLE_EQ(s.exitAfterSeconds, 2.5);
                 EXPECT_EQ(s.exitAfterFrames, 120u);
                 EXPECT_EQ(s.updateAnswer.kind, ChannelUpdateAnswer::kError);
                 EXPECT_EQ(s.updateAnswer.error, "no network");
             }},
        Case{"DocumentsFromXdgDataHome",
             {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
             {},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) { EXPECT_EQ(s.documents, "/data/zelvo/Documents"); }},
        Case{"DocumentsFromHome",
             {{"HOME", "/home/u"}},
             {},
             HostSettingsResult::kRun,
             nullptr,
             [](const HostSettings& s) { EXPECT_EQ(s.documents, "/home/u/.local/share/zelvo/Documents"); }},
        Case{"Help", {}, {"--resource-host", "h", "--help"}, HostSettingsResult::kHelp, nullptr, nullptr},
        Case{"ZeroSeconds",
             {},
             {"--exit-after", "0"},
             HostSettingsResult::kError,
             "--exit-after expects",
             nullptr},
        Case{"NegativeFrames",
             {},
             {"--exit-after-frames", "-3"},
             HostSettingsResult::kError,
             "whole number",
             nullptr},
        Case{"BadEnvironment",
             {{"ZELVO_CLOCK", "slow"}},
             {},
             HostSettingsResult::kError,
             "ZELVO_CLOCK",
             nullptr},
        Case{"ErrorWithoutText",
             {},
             {"--update-answer", "error:"},
             HostSettingsResult::kError,
             "error:TEXT",
             nullptr},
        Case{"MissingValue", {}, {"--bundle"}, HostSettingsResult::kError, "--bundle needs a value", nullptr},
        Case{"LongerName",
             {},
             {"--bundle-idx", "a"},
             HostSettingsResult::kError,
             "unknown option --bundle-idx",
             nullptr},
        Case{"EmptyText", {}, {"--documents="}, HostSettingsResult::kError, "must not be empty", nullptr}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HostSettingsRefusalTest, RefusesMalformedValues) {
    const struct {
        const char* flag;
        const char* value;
    } cases[] = {
        {"--resource-host", "127.0.0.1:99999"},
        {"--resource-host", "127.0.0.1:0"},
        {"--resource-host", "127.0.0.1:abc"},
        {"--resource-host", "127.0.0.1:"},
        {"--resource-host", ":8080"},
        {"--resource-host", "[::1"},
        {"--upload-host", "[::1]8080"},
        {"--exit-after", "inf"},
        {"--exit-after", "nan"},
        {"--exit-after", "0x10"},
        {"--exit-after", "1e3"},
        {"--exit-after", "-1"},
        {"--exit-after", "."},
        {"--control", "/"},
    };
    for (const auto& c : cases) {
        const char* argv[] = {"zelvo", c.flag, c.value};
        HostSettings settings;
        std::string error;
        EXPECT_EQ(parseHostSettings(
                      3, argv, [](const char*) -> const char* { return nullptr; }, &settings, &error),
                  HostSettingsResult::kError)
            << c.flag << " " << c.value;
        EXPECT_THAT(error, HasSubstr(std::string(c.flag) + " expects"));
    }
}

}  // namespace
