#include <gtest/gtest.h>

#include <string>

#include "ScriptLiteral.h"

namespace {

TEST(ScriptLiteralTest, EscapesWhatWouldEndTheLiteralOrTheLineAndNothingElse) {
    const struct {
        std::string text;
        std::string escaped;
    } kCases[] = {
        {"", ""},
        {"a.zip?v=3&x=\"1\" é", "a.zip?v=3&x=\"1\" é"},
        {"it's", "it\\'s"},
        {"a\\b", "a\\\\b"},
        {"');evil();('", "\\');evil();(\\'"},
        {"l1\nl2\rl3", "l1\\x0Al2\\x0Dl3"},
        {std::string("\x01\x1F\x7F", 3), "\\x01\\x1F\x7F"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9"},
        {"\xE2\x80\xA7\xE2\x80", "\xE2\x80\xA7\xE2\x80"},  // neighbours and a cut-off form stay
    };
    for (const auto& c : kCases)
        EXPECT_EQ(escapeForScriptString(c.text), c.escaped) << c.text;
}

}  // namespace
