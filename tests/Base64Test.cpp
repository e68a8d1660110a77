#include "base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kGuard = '\x5A';

// Runs the codec on text into a buffer of exactly `room` bytes followed by guard bytes, checks the NUL
// after the result and the guard, and returns the result.
template <typename Codec>
std::string runInto(Codec codec, std::string text, int length, int room) {
    std::vector<char> output(room + 4, kGuard);
    const int written = codec(output.data(), text.data(), length);
    EXPECT_GE(written, 0);
    EXPECT_LT(written, room);
    EXPECT_EQ(output[written], '\0');
    for (int i = room; i < room + 4; ++i) {
        EXPECT_EQ(output[i], kGuard) << "byte " << i << " past the output";
    }
    return std::string(output.data(), written);
}

int encodedRoom(int length) {
    return 4 * ((length + 2) / 3) + 1;
}
int decodedRoom(int length) {
    return 3 * ((length + 3) / 4) + 1;
}

std::string encode(const std::string& bytes) {
    return runInto(base64_encode, bytes, static_cast<int>(bytes.size()),
                   encodedRoom(static_cast<int>(bytes.size())));
}

std::string decode(const std::string& text, int length) {
    return runInto(base64_decode, text, length, decodedRoom(length));
}

TEST(Base64Test, EncodesRfc4648Vectors) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text) << "bytes \"" << c.bytes << "\"";
    }
}

TEST(Base64Test, DecodesEdgeCases) {
    const struct {
        const char* name;
        std::string text;
        int length;
        std::string bytes;
    } cases[] = {
        {"full group", "TWFu", 4, "Man"},
        {"two padding characters", "TQ==", 4, "M"},
        {"missing padding", "TWE", 3, "Ma"},
        {"single character", "T", 1, ""},
        {"nothing", "", 0, ""},
        {"padding first", "=TWFu", 5, ""},
        {"stops at the first '='", "QUJD=QUJD", 9, "ABC"},
        {"stops inside a group", "TW=u", 4, "M"},
        {"blank", " ///", 4, "\xfb\xff\xff"},
        {"plus", "+///", 4, "\xfb\xff\xff"},
        {"length shorter than the text", "TWFuTWFu", 6, "ManM"},
        {"length cuts the padding off", "TWFuTQ==", 4, "Man"},
        // Bytes outside the alphabet count as 255; every output byte is kept modulo 256.
        {"control character first", "\001AAA", 4, std::string("\xfc\0\0", 3)},
        {"high byte second", "A\200AA", 4, std::string("\x03\xf0\0", 3)},
        {"high byte third", "AA\377A", 4, std::string("\0\x0f\xc0", 3)},
        {"NUL fourth, sum carries out", std::string("AAB\0", 4), 4, std::string("\0\0\x3f", 3)},
        {"all outside", "\xff\xff\xff\xff", 4, "\xff\xff\xbf"},
        {"outside in a partial group", "AA\n", 3, std::string("\0\x0f", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.text, c.length), c.bytes) << c.name;
    }
}

TEST(Base64Test, RoundTripsEveryByteValueAndLength) {
    for (int length = 0; length <= 300; ++length) {
        std::string bytes(length, '\0');
        for (int i = 0; i < length; ++i) {
            bytes[i] = static_cast<char>((i * 37 + length) % 256);
        }
        const std::string text = encode(bytes);
        ASSERT_EQ(static_cast<int>(text.size()), encodedRoom(length) - 1) << "length " << length;
        EXPECT_EQ(decode(text, static_cast<int>(text.size())), bytes) << "length " << length;
    }
}

}  // namespace
