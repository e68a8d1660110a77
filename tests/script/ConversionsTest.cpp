#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "ScriptTestSupport.h"
#include "cocoa/CCAutoreleasePool.h"
#include "js_manual_conversions.h"

namespace {

class ConversionsTest : public testing::Test {
protected:
    void SetUp() override {
        testCore()->reset();
        cx = testCore()->getGlobalContext();
    }
    void TearDown() override { cocos2d::CCAutoreleasePool::sharedPool()->drain(); }

    // The value of a script expression.
    JS::Value value(const char* expression) {
        JS::Value v = JS::UndefinedValue();
        EXPECT_TRUE(testCore()->evalString(expression, &v)) << expression;
        return v;
    }

    // The pending exception's message (or value) as text; clears it. "" when none is pending.
    std::string takeException() {
        JS::RootedValue exception(cx);
        if (!JS_GetPendingException(cx, &exception)) {
            return "";
        }
        JS_ClearPendingException(cx);
        if (exception.isObject()) {
            JS::RootedObject obj(cx, &exception.toObject());
            JS_GetProperty(cx, obj, "message", &exception);
        }
        return toText(exception);
    }

    std::string toText(JS::HandleValue v) {
        JS::RootedString str(cx, JS::ToString(cx, v));
        JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
        return utf8.get();
    }

    // The UTF-16 units of a string value.
    std::vector<int> units(JS::HandleValue v) {
        std::vector<int> out;
        JS::RootedString str(cx, v.toString());
        for (size_t i = 0; i < JS_GetStringLength(str); ++i) {
            char16_t unit = 0;
            JS_GetStringCharAt(cx, str, i, &unit);
            out.push_back(unit);
        }
        return out;
    }

    JSContext* cx = nullptr;
};

}  // namespace

TEST_F(ConversionsTest, IntegersAreCutTowardZeroAndWrappedAndNaNFails) {
    const struct {
        const char* expression;
        bool ok;
        int32_t expected;
    } cases[] = {
        {"1.7", true, 1},
        {"-2.9", true, -2},
        {"Math.pow(2, 32) + 5", true, 5},
        {"'2'", true, 2},
        {"2147483648", true, INT32_MIN},
        {"null", true, 0},
        {"true", true, 1},
        {"Infinity", true, 0},
        {"NaN", false, 0},
        {"'two'", false, 0},
        {"undefined", false, 0},
        {"({})", false, 0},
    };
    for (const auto& c : cases) {
        JS::RootedValue v(cx, value(c.expression));
        int32_t out32 = 77;
        int out = 77;
        testing::internal::CaptureStdout();
        EXPECT_EQ(jsval_to_int32(cx, v, &out32), c.ok) << c.expression;
        const std::string message = takeException();
        EXPECT_EQ(jsval_to_int(cx, v, &out), c.ok) << c.expression;
        takeException();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out32, c.ok ? c.expected : 77) << c.expression;
        EXPECT_EQ(out, c.ok ? c.expected : 77) << c.expression;
        EXPECT_EQ(message, c.ok ? "" : "Error processing arguments") << c.expression;
        EXPECT_EQ(errorLineCount(log), c.ok ? 0 : 2) << c.expression;  // once per converter
    }
}

TEST_F(ConversionsTest, CharptrIsTheLanguageStringAsUtf8UntilItsFirstNul) {
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"'\\u00e9t\\u00e9'", "\xC3\xA9t\xC3\xA9"},
        {"'\\u{1F600}'", "\xF0\x9F\x98\x80"},
        {"'a\\u0000b'", "a"},
        {"true", "true"},
        {"null", "null"},
        {"undefined", "undefined"},
        {"1.5", "1.5"},
        {"({toString() { return 'own'; }})", "own"},
    };
    cocos2d::CCAutoreleasePool* pool = cocos2d::CCAutoreleasePool::sharedPool();
    for (const auto& c : cases) {
        JS::RootedValue v(cx, value(c.expression));
        const size_t pooled = pool->size();
        const char* out = nullptr;
        ASSERT_TRUE(jsval_to_charptr(cx, v, &out)) << c.expression;
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(pool->size(), pooled + 1) << "the text lives in an autoreleased engine string";
    }
}

TEST_F(ConversionsTest, CharptrFailsOnlyWhenTheConversionThrows) {
    const struct {
        const char* expression;
        const char* exception;
    } cases[] = {
        {"({toString() { throw 'refused'; }})", "refused"},
        {"Symbol('s')", "can't convert symbol to string"},
    };
    for (const auto& c : cases) {
        JS::RootedValue v(cx, value(c.expression));
        const char* out = "unchanged";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(jsval_to_charptr(cx, v, &out));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(out, "unchanged");
        EXPECT_EQ(takeException(), c.exception);
        EXPECT_NE(log.find("Function: jsval_to_charptr\nCocos2d: invalid string\n"), std::string::npos)
            << log;
    }
}

TEST_F(ConversionsTest, SizeNeedsAnObjectWithNumericWidthAndHeight) {
    const struct {
        const char* expression;
        bool ok;
        float width;
        float height;
    } cases[] = {
        {"({width: 3, height: 4.5})", true, 3, 4.5f},
        {"({width: '2', height: 1})", true, 2, 1},
        {"({width: 3})", false, 0, 0},
        {"({width: 'wide', height: 1})", false, 0, 0},
        {"5", false, 0, 0},
        {"null", false, 0, 0},
        {"'3x4'", false, 0, 0},
    };
    for (const auto& c : cases) {
        JS::RootedValue v(cx, value(c.expression));
        cocos2d::CCSize size(-1, -1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(jsval_to_ccsize(cx, v, &size), c.ok) << c.expression;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(takeException(), c.ok ? "" : "Error processing arguments") << c.expression;
        EXPECT_EQ(errorLineCount(log), c.ok ? 0 : 1) << c.expression;
        EXPECT_TRUE(size.equals(c.ok ? cocos2d::CCSize(c.width, c.height) : cocos2d::CCSize(-1, -1)))
            << c.expression;
    }
}

TEST_F(ConversionsTest, NativeToScriptEncodings) {
    JS::RootedValue v(cx, charptr_to_jsval(cx, "\xC3\xA9"));
    EXPECT_EQ(units(v), (std::vector<int>{0xC3, 0xA9}));
    v = charptr_to_jsval(cx, nullptr);
    EXPECT_EQ(units(v), std::vector<int>{});

    v = std_string_to_jsval(cx, "h\xC3\xA9");
    EXPECT_EQ(units(v), (std::vector<int>{'h', 0xE9}));
    v = std_string_to_jsval(cx, "\xF0\x9F\x98\x80");
    EXPECT_EQ(units(v), (std::vector<int>{0xD83D, 0xDE00}));
    v = std_string_to_jsval(cx, "\xFF!");
    EXPECT_EQ(units(v), (std::vector<int>{0xFFFD, '!'}));
    for (const std::string& empty : {std::string(), std::string("\0abc", 4)}) {
        EXPECT_TRUE(std_string_to_jsval(cx, empty).isNull());
    }

    EXPECT_TRUE(int_to_jsval(cx, -7).isInt32());
    EXPECT_EQ(int_to_jsval(cx, -7).toInt32(), -7);
}

TEST(Utf8ToUtf16Test, DecodesWithTheGivenLengthAndReplacesBadSequences) {
    const struct {
        const char* text;
        int length;
        std::vector<int> expected;
    } cases[] = {
        {"h\xC3\xA9llo", 3, {'h', 0xE9}},
        {"ab\0cd", 5, {'a', 'b', 0, 'c', 'd'}},
        {"ab\0cd", -1, {'a', 'b'}},
        {"\xF0\x9F\x98\x80", -1, {0xD83D, 0xDE00}},
        {"\xC3", -1, {0xFFFD}},                          // cut off
        {"\xC0\x80", -1, {0xFFFD, 0xFFFD}},              // overlong
        {"\xED\xA0\x80", -1, {0xFFFD, 0xFFFD, 0xFFFD}},  // an encoded surrogate
        {"\xE2\x82x", -1, {0xFFFD, 'x'}},
        {"", -1, {}},
    };
    for (const auto& c : cases) {
        int length = -1;
        unsigned short* out = cc_utf8_to_utf16(c.text, c.length, &length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::vector<int>(out, out + length), c.expected) << c.text;
        EXPECT_EQ(out[length], 0);
        delete[] out;
    }
    EXPECT_EQ(cc_utf8_to_utf16(nullptr), nullptr);
}

TEST(Utf16ToUtf8Test, EncodesUntilTheFirstZeroAndRefusesUnpairedSurrogates) {
    const struct {
        std::vector<unsigned short> text;
        long length;
        const char* expected;  // null: no text
        long read;
    } cases[] = {
        {{'A', 0xE9, 0}, -1, "A\xC3\xA9", 2},
        {{0xD83D, 0xDE00, 0}, -1, "\xF0\x9F\x98\x80", 2},
        {{'A', 0, 'B'}, 3, "A", 1},
        {{'A', 'B'}, 1, "A", 1},
        {{'A', 0xD800, 'B', 0}, -1, nullptr, 1},
        {{0xDC00, 0}, -1, nullptr, 0},
        {{0xD83D, 0xDE00}, 1, nullptr, 0},  // the pair is cut by the length
    };
    for (const auto& c : cases) {
        long read = -1;
        long written = -1;
        char* out = cc_utf16_to_utf8(c.text.data(), c.length, &read, &written);
        EXPECT_EQ(read, c.read);
        if (c.expected) {
            ASSERT_NE(out, nullptr);
            EXPECT_STREQ(out, c.expected);
            EXPECT_EQ(written, static_cast<long>(strlen(c.expected)));
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(written, 0);
        }
        delete[] out;
    }
}
