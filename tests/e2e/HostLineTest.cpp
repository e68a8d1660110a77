// The host's two kinds of line: a control line as it is read, and the screen line as it is shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ControlInput.h"
#include "TextScreen.h"
#include "platform/CCCommon.h"

using testing::ElementsAreArray;

namespace {

std::vector<std::string> linesRead(std::string input) {
    std::vector<std::string> lines;
    FILE* source = fmemopen(&input[0], input.size(), "r");
    if (source == nullptr)
        return lines;
    for (std::string line; ControlInput::readLine(source, &line);)
        lines.push_back(line);
    fclose(source);
    return lines;
}

TEST(ControlLineTest, LinesAreReadWholeUpToTheBoundAndCutJustBeyondIt) {
    const size_t bound = ControlInput::kMaxLineBytes;
    const std::string full(bound, 'a');
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"line breaks", "status\nquit\r\n\n", {"status", "quit", ""}},
        {"last line without a break", "status\nquit", {"status", "quit"}},
        {"NUL bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"the bound, with CR LF", full + "\r\nnext\n", {full, "next"}},
        {"one byte beyond", full + "b\nnext\n", {full + "b", "next"}},
        {"a megabyte", std::string(1 << 20, 'c') + "\nnext\n", {std::string(bound + 1, 'c'), "next"}},
        {"empty input", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(linesRead(c.input), ElementsAreArray(c.lines));
    }
}

TEST(ScreenLineTest, ControlBytesAreShownEscapedAndWaitForMatchesTheLineAsShown) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"two\nlines", "two\\nlines"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {"\x01\t\r\x1f\x7f", "\\x01\\x09\\x0D\\x1F\\x7F"},
        {" ~ 下载 \\n", " ~ 下载 \\n"},
    };
    TextScreen screen;
    screen.showMessageBoxes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        testing::internal::CaptureStderr();
        cocos2d::CCMessageBox(c.text, "title");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("screen: title | ") + c.shown + "\n");
        EXPECT_EQ(screen.line(), std::string("title | ") + c.shown);

        bool seen = false;
        EXPECT_FALSE(screen.whenShowing(c.shown, [&seen] { seen = true; }));
        EXPECT_TRUE(seen);
        testing::internal::CaptureStderr();
        screen.dismissMessageBox();
        testing::internal::GetCapturedStderr();
    }

    // The raw text is not on the line as shown; a waiter for it waits until it is dropped.
    testing::internal::CaptureStderr();
    cocos2d::CCMessageBox("two\nlines", "title");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(screen.whenShowing("two\nlines", [] { ADD_FAILURE() << "the raw text matched"; }));
    std::string awaited;
    EXPECT_TRUE(screen.stopWaiting(&awaited));
    EXPECT_EQ(awaited, "two\nlines");
    EXPECT_FALSE(screen.stopWaiting(&awaited));
    screen.dismissMessageBox();
}

}  // namespace
