#include "GzipHelper.h"
#include "SteppingInflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes prefix(const Bytes& bytes, size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + n);
}

// Word-like text: compresses the way chat and game messages do, with matches of all lengths.
std::string wordText(std::mt19937& rng, size_t size) {
    static const char* const kWords[] = {"the ",   "card ",  "player ", "table ", "deals ", "a ",
                                         "round ", "score ", "of ",     "hand ",  "wins ",  "\n"};
    std::string text;
    while (text.size() < size) {
        text += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    }
    text.resize(size);
    return text;
}

std::string letterText(std::mt19937& rng, size_t size) {
    std::string text(size, ' ');
    for (char& c : text) {
        c = static_cast<char>('a' + rng() % 26);
    }
    return text;
}

std::string byteText(std::mt19937& rng, size_t size) {
    std::string text(size, ' ');
    for (char& c : text) {
        c = static_cast<char>(rng());
    }
    return text;
}

// A member written by zlib itself, so that every level and block kind can be had. With a flush kind, a
// flush follows every `piece` bytes of text, which ends a block there.
Bytes gzipOf(const std::string& text, int level = Z_DEFAULT_COMPRESSION, int strategy = Z_DEFAULT_STRATEGY,
             int flush = Z_NO_FLUSH, size_t piece = 0) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, 31, 8, strategy), Z_OK);
    Bytes member(2 * deflateBound(&s, text.size()) + 64);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.next_out = member.data();
    s.avail_out = static_cast<uInt>(member.size());
    for (size_t at = 0; flush != Z_NO_FLUSH && at < text.size(); at += piece) {
        s.avail_in = static_cast<uInt>(std::min(piece, text.size() - at));
        EXPECT_EQ(deflate(&s, flush), Z_OK);
    }
    s.avail_in = static_cast<uInt>(text.size() - s.total_in);
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    member.resize(s.total_out);
    deflateEnd(&s);
    return member;
}

Bytes zlibWrapped(const std::string& text) {
    uLongf size = compressBound(text.size());
    Bytes stream(size);
    EXPECT_EQ(compress(stream.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    stream.resize(size);
    return stream;
}

// zlib's own one-call gunzip, as a peer would inflate what gzcompress wrote.
std::string gunzip(const Bytes& member, size_t capacity) {
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, 31), Z_OK);
    std::string text(capacity, '\0');
    s.next_in = const_cast<Bytef*>(member.data());
    s.avail_in = static_cast<uInt>(member.size());
    s.next_out = reinterpret_cast<Bytef*>(&text[0]);
    s.avail_out = static_cast<uInt>(text.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(s.avail_in, 0u);
    text.resize(s.total_out);
    inflateEnd(&s);
    return text;
}

struct Inflated {
    int code;
    unsigned long length;  // the capacity unless code is 0
    Bytes bytes;           // what was inflated, when code is 0
};

// Runs an inflater on a copy of exactly the input into a buffer of exactly the capacity, so that the
// sanitizers see any access past either.
template <typename Inflater>
Inflated inflateWith(Inflater inflater, const Bytes& input, unsigned long capacity) {
    Bytes in(input);
    Bytes out(capacity);
    unsigned long length = capacity;
    const int code = inflater(in.data(), in.size(), out.data(), &length);
    out.resize(code == 0 ? std::min(length, capacity) : 0);
    return {code, length, out};
}

// True when zlib, given everything at once, ends exactly one member exactly at the input's end.
bool isWholeMember(const Bytes& input) {
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, 31), Z_OK);
    s.next_in = const_cast<Bytef*>(input.data());
    s.avail_in = static_cast<uInt>(input.size());
    int rc;
    do {
        unsigned char scratch[4096];
        s.next_out = scratch;
        s.avail_out = sizeof scratch;
        rc = inflate(&s, Z_NO_FLUSH);
    } while (rc == Z_OK);
    inflateEnd(&s);
    return rc == Z_STREAM_END && s.avail_in == 0;
}

// gzdecompress against the stepping loop, and gzdecompressWhole against both: gzdecompress's answer, but
// -1 in place of a 0 for anything other than one whole member.
void expectSameAsStepping(const Bytes& input, unsigned long capacity, const std::string& label) {
    const Inflated expected = inflateWith(steppingGzdecompress, input, capacity);
    const Inflated actual = inflateWith(gzdecompress, input, capacity);
    EXPECT_EQ(actual.code, expected.code) << label;
    EXPECT_EQ(actual.length, expected.length) << label;
    EXPECT_TRUE(actual.bytes == expected.bytes) << label;

    const Inflated whole = inflateWith(gzdecompressWhole, input, capacity);
    const bool refused = expected.code == 0 && !isWholeMember(input);
    EXPECT_EQ(whole.code, refused ? -1 : expected.code) << label << ", whole member";
    EXPECT_EQ(whole.length, refused ? capacity : expected.length) << label << ", whole member";
    EXPECT_TRUE(whole.bytes == (refused ? Bytes() : expected.bytes)) << label << ", whole member";
}

// Every cut of the input with room to spare, and every capacity around the inflated size for the whole
// input: the two limits at which the stepping loop can stop.
void expectSameAsSteppingAtAllLimits(const Bytes& input, size_t inflatedSize, const std::string& label) {
    for (size_t cut = 0; cut <= input.size(); ++cut) {
        expectSameAsStepping(prefix(input, cut), inflatedSize + 1, label + ", cut at " + std::to_string(cut));
    }
    for (size_t capacity = 0; capacity <= inflatedSize + 2; ++capacity) {
        expectSameAsStepping(input, capacity, label + ", capacity " + std::to_string(capacity));
    }
}

TEST(GzcompressTest, RefusesNullOrEmptyInputAndKeepsLength) {
    unsigned char text[] = "abc";
    Bytes out(128);
    unsigned long length = out.size();
    EXPECT_EQ(gzcompress(nullptr, 3, out.data(), &length), -1);
    EXPECT_EQ(gzcompress(text, 0, out.data(), &length), -1);
    EXPECT_EQ(length, 128u);
}

TEST(GzcompressTest, ZeroCapacityLeavesAllInputUnconsumed) {
    Bytes text = bytesOf("hello, table");
    unsigned long length = 0;
    EXPECT_EQ(gzcompress(text.data(), text.size(), nullptr, &length), static_cast<int>(text.size()));
    EXPECT_EQ(length, 0u);
}

TEST(GzcompressTest, ShortTextFitsIn128BytesAndRoundTrips) {
    const std::string text = "{\"cmd\":\"deal\",\"seat\":3}";
    Bytes input = bytesOf(text);
    Bytes member(128);
    unsigned long length = member.size();
    ASSERT_EQ(gzcompress(input.data(), input.size(), member.data(), &length), 0);
    member.resize(length);

    // gzip magic, deflate method, then a 10-byte header and an 8-byte trailer around the deflate data.
    ASSERT_GT(member.size(), 18u);
    EXPECT_EQ(member[0], 0x1f);
    EXPECT_EQ(member[1], 0x8b);
    EXPECT_EQ(member[2], 8);
    EXPECT_EQ(gunzip(member, 1024), text);

    const Inflated back = inflateWith(gzdecompress, member, 1024);
    EXPECT_EQ(back.code, 0);
    EXPECT_TRUE(back.bytes == input);
}

TEST(GzcompressTest, LargeTextRoundTripsThroughZlibAndGzdecompress) {
    std::mt19937 rng(7);
    for (const std::string& text : {wordText(rng, 300000), byteText(rng, 100000)}) {
        Bytes input = bytesOf(text);
        Bytes member(std::max<size_t>(3 * input.size(), 128));
        unsigned long length = member.size();
        ASSERT_EQ(gzcompress(input.data(), input.size(), member.data(), &length), 0);
        member.resize(length);
        EXPECT_EQ(gunzip(member, text.size() + 1), text);
        EXPECT_TRUE(inflateWith(gzdecompress, member, 30 * member.size()).bytes == input);
    }
}

TEST(GzcompressTest, BufferRunningOutWhileFinishingFails) {
    Bytes input = bytesOf("a short text that deflate takes in at once");
    Bytes member(128);
    unsigned long fullLength = member.size();
    ASSERT_EQ(gzcompress(input.data(), input.size(), member.data(), &fullLength), 0);

    for (unsigned long capacity : {10ul, 11ul, fullLength / 2, fullLength - 8, fullLength - 1}) {
        Bytes out(capacity);
        unsigned long length = capacity;
        EXPECT_EQ(gzcompress(input.data(), input.size(), out.data(), &length), -1) << "capacity " << capacity;
        EXPECT_EQ(length, capacity);
    }
    Bytes out(fullLength);
    unsigned long length = fullLength;
    EXPECT_EQ(gzcompress(input.data(), input.size(), out.data(), &length), 0);
    EXPECT_EQ(length, fullLength);
}

TEST(GzcompressTest, BufferFilledFirstReturnsUnconsumedCount) {
    std::mt19937 rng(11);
    Bytes input = bytesOf(byteText(rng, 256 * 1024));
    Bytes out(4096);
    unsigned long length = out.size();
    const int left = gzcompress(input.data(), input.size(), out.data(), &length);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, static_cast<int>(input.size()));
    EXPECT_EQ(length, out.size());
}

class GzdecompressTest : public ::testing::Test {
protected:
    const std::string text_ = [] {
        std::mt19937 rng(3);
        return wordText(rng, 2000);
    }();
    const Bytes member_ = gzipOf(text_);
};

TEST_F(GzdecompressTest, ResultsFollowTheContract) {
    Bytes badCrc = member_;
    badCrc[badCrc.size() - 8] ^= 0x01;
    Bytes badLength = member_;
    badLength[badLength.size() - 1] ^= 0x80;
    const unsigned long size = text_.size();

    const struct {
        const char* name;
        Bytes input;
        unsigned long capacity;
        int code;
    } cases[] = {
        {"capacity one above the size", member_, size + 1, 0},
        {"ample capacity", member_, 30 * member_.size(), 0},
        {"capacity equal to the size", member_, size, -2},
        {"capacity 0", member_, 0, -2},
        {"two members", concat(member_, member_), 3 * size, -2},
        {"a trailing byte", concat(member_, {0}), 3 * size, -2},
        {"zlib-wrapped", zlibWrapped(text_), 3 * size, -1},
        {"plain text", bytesOf(text_), 3 * size, -1},
        {"damaged CRC-32", badCrc, 3 * size, -1},
        {"damaged length", badLength, 3 * size, -1},
    };
    for (const auto& c : cases) {
        const Inflated result = inflateWith(gzdecompress, c.input, c.capacity);
        EXPECT_EQ(result.code, c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(textOf(result.bytes), text_) << c.name;
        } else {
            EXPECT_EQ(result.length, c.capacity) << c.name;
        }
    }
}

TEST_F(GzdecompressTest, EmptyInputInflatesToNothing) {
    unsigned char out[4];
    unsigned long length = sizeof out;
    EXPECT_EQ(gzdecompress(nullptr, 0, out, &length), 0);
    EXPECT_EQ(length, 0u);
}

TEST_F(GzdecompressTest, CutShortMemberGivesWhatWasInflatedSoFar) {
    std::vector<unsigned long> lengths;
    for (size_t cut = 0; cut < member_.size(); ++cut) {
        const Inflated result = inflateWith(gzdecompress, prefix(member_, cut), text_.size() + 1);
        ASSERT_EQ(result.code, 0) << "cut at " << cut;
        EXPECT_EQ(textOf(result.bytes), text_.substr(0, result.length)) << "cut at " << cut;
        EXPECT_GE(result.length, lengths.empty() ? 0 : lengths.back()) << "cut at " << cut;
        lengths.push_back(result.length);
    }
    // Nothing comes of the 10-byte header alone; all of the text once only the trailer is missing.
    EXPECT_EQ(lengths[10], 0u);
    EXPECT_EQ(lengths[member_.size() - 8], text_.size());
}

// The whole-member inflater takes only what a peer sent whole; wherever it answers 0, so does gzdecompress
// with the same text.
TEST_F(GzdecompressTest, WholeMemberInflaterRefusesPartsAndKeepsTheOtherAnswers) {
    const unsigned long size = text_.size();
    const unsigned long ample = 30 * member_.size();
    const Bytes empty = gzipOf("");
    const struct {
        const char* name;
        Bytes input;
        unsigned long capacity;
        int lenient;  // gzdecompress
        int whole;    // gzdecompressWhole
    } cases[] = {
        {"whole member", member_, ample, 0, 0},
        {"capacity one above the size", member_, size + 1, 0, 0},
        {"capacity equal to the size", member_, size, -2, -2},
        {"capacity 0", member_, 0, -2, -2},
        {"member of an empty text", empty, 1, 0, 0},
        {"empty input", {}, ample, 0, -1},
        {"header only", prefix(member_, 10), ample, 0, -1},
        {"cut in the deflate data", prefix(member_, member_.size() / 2), ample, 0, -1},
        {"no trailer", prefix(member_, member_.size() - 8), ample, 0, -1},
        {"no length", prefix(member_, member_.size() - 4), ample, 0, -1},
        {"one byte short", prefix(member_, member_.size() - 1), ample, 0, -1},
        {"cut, capacity too small", prefix(member_, member_.size() / 2), 10, -2, -2},
        {"no trailer, capacity equal to the size", prefix(member_, member_.size() - 8), size, 0, -1},
        {"a trailing byte", concat(member_, {0}), ample, -2, -2},
        {"two members", concat(member_, member_), ample, -2, -2},
        {"zlib-wrapped", zlibWrapped(text_), ample, -1, -1},
    };
    for (const auto& c : cases) {
        const Inflated lenient = inflateWith(gzdecompress, c.input, c.capacity);
        const Inflated whole = inflateWith(gzdecompressWhole, c.input, c.capacity);
        EXPECT_EQ(lenient.code, c.lenient) << c.name;
        EXPECT_EQ(whole.code, c.whole) << c.name;
        if (c.whole == 0) {
            EXPECT_TRUE(whole.bytes == lenient.bytes) << c.name;
            EXPECT_EQ(whole.length, lenient.length) << c.name;
        } else {
            EXPECT_EQ(whole.length, c.capacity) << c.name;
        }
    }
}

TEST(GzdecompressSteppingTest, MatchesSteppingOnCraftedInputs) {
    std::mt19937 rng(5);
    const std::string words = wordText(rng, 700);
    const std::string letters = letterText(rng, 500);
    const std::string bytes = byteText(rng, 400);
    const std::string repeated = std::string(600, 'a') + std::string(300, 'b') + std::string(100, 'a');
    Bytes badCrc = gzipOf(words);
    badCrc[badCrc.size() - 6] ^= 0x10;
    Bytes badLength = gzipOf(words);
    badLength[badLength.size() - 4] ^= 0x01;

    const struct {
        const char* name;
        Bytes input;
        size_t inflatedSize;
    } cases[] = {
        {"word text", gzipOf(words), words.size()},
        {"word text, level 1", gzipOf(words, 1), words.size()},
        {"word text, level 9", gzipOf(words, 9), words.size()},
        {"stored blocks", gzipOf(bytes, 0), bytes.size()},
        {"incompressible bytes", gzipOf(bytes), bytes.size()},
        {"fixed codes, no matches", gzipOf(letters, 6, Z_FIXED), letters.size()},
        {"fixed codes, word text", gzipOf(words, 6, Z_FIXED), words.size()},
        {"Huffman only", gzipOf(letters, 6, Z_HUFFMAN_ONLY), letters.size()},
        {"long matches", gzipOf(repeated, 9), repeated.size()},
        {"run-length matches", gzipOf(repeated, 6, Z_RLE), repeated.size()},
        {"blocks ending mid-byte", gzipOf(words, 6, Z_DEFAULT_STRATEGY, Z_BLOCK, 5), words.size()},
        {"fixed blocks ending mid-byte", gzipOf(letters, 6, Z_FIXED, Z_BLOCK, 3), letters.size()},
        {"empty stored blocks between", gzipOf(words, 6, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH, 9), words.size()},
        {"empty text", gzipOf(""), 0},
        {"two members", concat(gzipOf(words), gzipOf(letters)), words.size() + letters.size()},
        {"a trailing byte", concat(gzipOf(words), {0x1f}), words.size()},
        {"damaged CRC-32", badCrc, words.size()},
        {"damaged length", badLength, words.size()},
        {"zlib-wrapped", zlibWrapped(words), words.size()},
        {"plain text", bytesOf(words), words.size()},
    };
    for (const auto& c : cases) {
        expectSameAsSteppingAtAllLimits(c.input, c.inflatedSize, c.name);
    }
}

// Every pairing of cut and capacity on small members, where the input and output limits meet.
TEST(GzdecompressSteppingTest, MatchesSteppingForEveryCutAndCapacityOfSmallMembers) {
    std::mt19937 rng(9);
    const std::string words = wordText(rng, 90);
    const std::string letters = letterText(rng, 60);
    for (const Bytes& member : {gzipOf(words), gzipOf(words, 6, Z_FIXED), gzipOf(letters, 6, Z_FIXED),
                                gzipOf(letters, 0), gzipOf(letters, 6, Z_HUFFMAN_ONLY)}) {
        for (size_t cut = 0; cut <= member.size(); ++cut) {
            for (unsigned long capacity = 0; capacity <= 100; ++capacity) {
                expectSameAsStepping(prefix(member, cut), capacity,
                                     "cut " + std::to_string(cut) + ", capacity " + std::to_string(capacity));
            }
        }
    }
}

TEST(GzdecompressSteppingTest, MatchesSteppingOnRandomInputs) {
    std::mt19937 rng(20240611);
    std::string (*const kTextMakers[])(std::mt19937&, size_t) = {wordText, letterText, byteText};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (int round = 0; round < 300; ++round) {
        // Mostly short texts, some long enough for the decoder to replay far back.
        const size_t size = rng() % 4 == 0 ? rng() % 40000 : rng() % 3000;
        const std::string text = kTextMakers[rng() % 3](rng, size);
        const int level = static_cast<int>(rng() % 11) - 1;
        const Bytes member = gzipOf(text, level, strategies[rng() % 5]);

        for (int variant = 0; variant < 8; ++variant) {
            Bytes input = member;
            if (rng() % 4 == 0) {
                input[rng() % input.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
            }
            if (rng() % 2 == 0) {
                input.resize(rng() % (input.size() + 1));
            }
            const unsigned long capacities[] = {text.size() + rng() % 2, rng() % (text.size() + 2),
                                                text.size() + rng() % 100, 30 * input.size()};
            const unsigned long capacity = capacities[rng() % 4];
            expectSameAsStepping(input, capacity,
                                 "round " + std::to_string(round) + ", variant " + std::to_string(variant));
        }
    }
}

}  // namespace
