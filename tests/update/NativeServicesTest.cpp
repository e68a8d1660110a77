#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "NSSearchPath.h"
#include "PlatformCallLog.h"
#include "ZNativeUtils.h"
#include "ZScriptBridge.h"
#include "ZStats.h"

namespace fs = std::filesystem;

namespace {

class NativeServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "native-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern;
        NSSetDocumentDirectory(folder_);
    }
    void TearDown() override {
        ZScriptBridge::setEvaluator(nullptr);
        PlatformCallLog::setRecording(false);
        PlatformCallLog::clear();
        fs::remove_all(folder_);
    }

    std::string folder_;
};

TEST_F(NativeServicesTest, PortableOperationsGiveTheirFixedAnswersEveryTime) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ZNativeUtils::getShellVersion(), 102);
        EXPECT_EQ(ZNativeUtils::exitSdk(), 0);
        EXPECT_EQ(ZNativeUtils::exit91Sdk(), 0);
    }
}

TEST_F(NativeServicesTest, LogOffClearsTheScriptSessionAndShowsTheLoginScene) {
    std::vector<std::string> evaluated;
    ZScriptBridge::setEvaluator([&evaluated](const char* text) { evaluated.push_back(text); });
    ZNativeUtils::logOff();
    EXPECT_EQ(evaluated,
              std::vector<std::string>{"$.setSessionKey('');director.replaceScene(new ZVSceneUserLogin());"});
}

TEST_F(NativeServicesTest, DocumentPathIsThePlatformsDocumentsFolderAndASlash) {
    EXPECT_EQ(ZNativeUtils::getDocumentPath(), folder_ + "/");
    const char* home = getenv("HOME");
    if (home != nullptr && *home != '\0') {
        NSSetDocumentDirectory("~/Docs");
        EXPECT_EQ(ZNativeUtils::getDocumentPath(), std::string(home) + "/Docs/");
    }
}

TEST_F(NativeServicesTest, StatsReachTheAnalyticsClientWithNullTextsAsEmpty) {
    ZStats::startSession("K7DQ2WZ9M4XA1TB6RN3V");
    ZStats::logEvent("战斗");
    ZStats::logTimedEventBegin("battle");
    ZStats::logTimedEventEnd("battle");
    ZStats::logError("E1", "boom");
    ZStats::logEvent(nullptr);
    ZStats::logError(nullptr, nullptr);

    const std::vector<nlohmann::json> expected = {
        {{"op", "startSession"}, {"key", "K7DQ2WZ9M4XA1TB6RN3V"}},
        {{"op", "logEvent"}, {"event", "战斗"}},
        {{"op", "beginTimedEvent"}, {"event", "battle"}},
        {{"op", "endTimedEvent"}, {"event", "battle"}},
        {{"op", "logError"}, {"errorId", "E1"}, {"message", "boom"}},
        {{"op", "logEvent"}, {"event", ""}},
        {{"op", "logError"}, {"errorId", ""}, {"message", ""}},
    };
    std::ifstream in(folder_ + "/analytics.jsonl");
    std::vector<nlohmann::json> got;
    for (std::string line; std::getline(in, line);) {
        nlohmann::json parsed = nlohmann::json::parse(line);
        parsed.erase("time");
        got.push_back(parsed);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(NativeServicesTest, PlatformServicesBeforeTheShellLaunchedShowNothingAndAnswerAsWithoutASession) {
    PlatformCallLog::setRecording(true);
    PlatformCallLog::clear();
    ZNativeUtils::showWebView("http://127.0.0.1/");  // no OpenGL view yet
    ZNativeUtils::playMovie("intro.mp4");            // not in the bundle
    EXPECT_EQ(ZNativeUtils::getSession(), "");       // no root controller to show the panel
    EXPECT_EQ(ZNativeUtils::showSdk(), 1);
    ZNativeUtils::showCenter();
    ZNativeUtils::openForumUrl();
    ZNativeUtils::sendToWeixin("a", "b", 1);

    const std::vector<std::string> calls = PlatformCallLog::calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("web view"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("intro.mp4"), std::string::npos) << calls[1];
}

}  // namespace
