#include "md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct DigestCase {
    std::string text;
    const char* hex;
};

TEST(Md5Test, MatchesRfc1321TestSuite) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const DigestCase& c : cases) {
        EXPECT_EQ(md5(c.text), c.hex) << "text \"" << c.text << "\"";
    }
}

// Lengths around 56 and 64 decide whether the bit count still fits in the last block.
TEST(Md5Test, PadsCorrectlyAroundBlockBoundaries) {
    const DigestCase cases[] = {
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const DigestCase& c : cases) {
        EXPECT_EQ(md5(c.text), c.hex) << "length " << c.text.size();
    }
}

TEST(Md5Test, DigestsNulBytesInsideTheText) {
    EXPECT_EQ(md5(std::string("abc\0def", 7)), "a5e4d5963ae44c1f4bfb37b1a3d55a3c");
    EXPECT_EQ(md5(std::string(1, '\0')), "93b885adfe0da089cdf634904fd59f71");
}

std::string allByteValues(int repeats) {
    std::string text;
    for (int r = 0; r < repeats; ++r) {
        for (int b = 0; b < 256; ++b) {
            text += static_cast<char>(b);
        }
    }
    return text;
}

TEST(Md5Test, UpdateInPiecesEqualsOneShot) {
    const std::string text = allByteValues(4);
    const char* expected = "b2ea9f7fcea831a4a63b213f41a8855b";
    ASSERT_EQ(md5(text), expected);

    for (unsigned piece : {1u, 3u, 55u, 63u, 64u, 65u, 200u, 1024u}) {
        MD5 bySigned;
        MD5 byUnsigned;
        for (unsigned at = 0; at < text.size(); at += piece) {
            const unsigned length = std::min<unsigned>(piece, text.size() - at);
            bySigned.update(text.data() + at, length);
            byUnsigned.update(reinterpret_cast<const unsigned char*>(text.data()) + at, length);
        }
        EXPECT_EQ(bySigned.finalize().toHex(), expected) << "pieces of " << piece;
        EXPECT_EQ(byUnsigned.finalize().toHex(), expected) << "pieces of " << piece;
    }
}

TEST(Md5Test, HexIsEmptyUntilFinalizedAndStableAfter) {
    MD5 digest;
    digest.update("abc", 3);
    EXPECT_EQ(digest.toHex(), "");

    EXPECT_EQ(digest.finalize().toHex(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(digest.finalize().toHex(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
