#include <gtest/gtest.h>

#include <string>

#include "ZNativeUtils.h"
#include "platform/CCFileUtils.h"

namespace {

TEST(ZNativeUtilsTest, RtrimRemovesOnlyTrailingAsciiWhiteSpace) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"1.0.3", "1.0.3"},
        {"1.0.3\r\n", "1.0.3"},
        {"1.0.3 \t\v\f\r\n ", "1.0.3"},
        {"  1.0.3", "  1.0.3"},
        {" \n\t", ""},
        {"v\xc2\xa0", "v\xc2\xa0"},  // bytes from 0x80 are never white space
        {"a b\n", "a b"},
        {std::string("a\0", 2), std::string("a\0", 2)},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(&ZNativeUtils::rtrim(text), &text);
        EXPECT_EQ(text, c.out) << "input [" << c.in << "]";
    }
}

TEST(ZNativeUtilsTest, DocumentPathIsTheEngineWritablePathEndingInASlash) {
    const std::string path = ZNativeUtils::getDocumentPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(path, cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath());
}

}  // namespace
