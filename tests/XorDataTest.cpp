#include "XorData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kCoreKey[] = "QW_84kPa";

TEST(XorDataTest, TwiceGivesBackTheInput) {
    std::string original(300, '\0');
    for (int i = 0; i < 300; ++i) {
        original[i] = static_cast<char>((i * 37) % 256);
    }
    std::string buffer = original;
    xorData(buffer.data(), kCoreKey, 300, 8);
    EXPECT_NE(buffer, original);
    xorData(buffer.data(), kCoreKey, 300, 8);
    EXPECT_EQ(buffer, original);
}

TEST(XorDataTest, CyclesOnlyThroughTheFirstKeyLengthBytes) {
    std::string buffer(8, '\0');
    buffer += "guard";
    xorData(buffer.data(), "abcXYZ", 8, 3);
    EXPECT_EQ(buffer, std::string("abcabcab") + "guard");
}

TEST(XorDataTest, ChangesNothingWithoutLengthOrKey) {
    const struct {
        int length;
        int keyLength;
    } cases[] = {{0, 8}, {-1, 8}, {4, 0}, {4, -3}};
    for (const auto& c : cases) {
        char buffer[] = "text";
        xorData(buffer, kCoreKey, c.length, c.keyLength);
        EXPECT_STREQ(buffer, "text") << "length " << c.length << ", key length " << c.keyLength;
        xorDataForJsCore(buffer, kCoreKey, c.length, c.keyLength);
        EXPECT_STREQ(buffer, "text") << "length " << c.length << ", key length " << c.keyLength;
    }
}

// A scrambled core script: the plain text plus one spare byte, scrambled with the core key.
std::string scrambledScript(const std::string& plain, char spare) {
    std::string file = plain + spare;
    xorData(file.data(), kCoreKey, static_cast<int>(file.size()), 8);
    return file;
}

TEST(XorDataTest, CoreScriptBecomesNulTerminatedText) {
    const std::string plain = "var zelvo = require('core'); zelvo.start(\"table\");";
    std::string file = scrambledScript(plain, 'x');
    xorDataForJsCore(file.data(), kCoreKey, static_cast<int>(file.size()), 8);
    EXPECT_EQ(file, plain + '\0');
}

TEST(XorDataTest, CoreScriptEndsAtItsFirstNul) {
    std::string file = scrambledScript(std::string("ab\0cd", 5), 'x');
    xorDataForJsCore(file.data(), kCoreKey, static_cast<int>(file.size()), 8);
    EXPECT_EQ(std::strlen(file.c_str()), 2u);
    EXPECT_STREQ(file.c_str(), "ab");
}

TEST(XorDataTest, CoreScriptOfOneByteLeavesASingleNul) {
    char buffer[] = {'x', 'G'};
    xorDataForJsCore(buffer, kCoreKey, 1, 8);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'G');
}

}  // namespace
