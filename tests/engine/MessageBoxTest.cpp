#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CCCommon.h"

using namespace cocos2d;

namespace {

std::vector<std::string> gShown;

void recordBox(const char* message, const char* title) {
    gShown.push_back(std::string(title) + "|" + message);
}

TEST(MessageBoxTest, ThePlatformHookShowsTheBoxWithTheMessageFirst) {
    gShown.clear();
    CCSetMessageBoxHook(recordBox);
    CCMessageBox("下载失败", "提示");
    CCMessageBox(nullptr, nullptr);
    CCSetMessageBoxHook(nullptr);
    EXPECT_EQ(gShown, (std::vector<std::string>{"提示|下载失败", "|"}));
}

TEST(MessageBoxTest, WithoutAHookTheBoxIsOneLineOnStandardError) {
    ::testing::internal::CaptureStderr();
    CCMessageBox("1", "2");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CCMessageBox: 2: 1\n");
}

}  // namespace
