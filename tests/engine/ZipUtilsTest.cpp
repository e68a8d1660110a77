/*
 * Checks ZipUtils' readers of CCZ containers, of scrambled CCZ data and of gzip or plain files,
 * each found by name through the fixture's bundle and temporary folders. Every read goes through
 * one helper that enforces the buffer contract: a length comes with a buffer ending in a NUL, and
 * -1 comes with a null pointer. The cases cover each accepted CCZ version, each way a header or
 * stream can be wrong, the order in which folders are searched, and buffer growth. They also cover
 * a 256 MiB limit on what a gzip read may return, with that data built without holding it in
 * memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "ImageFixtures.h"
#include "support/zip_support/ZipUtils.h"

using cocos2d::ZipUtils;
using namespace fixtures;

namespace {

typedef int (*Reader)(const char*, unsigned char**);

class ZipUtilsTest : public ResourceTest {
protected:
    // Reads `name` and checks the buffer rule: data plus a NUL on success, null on failure.
    int read(Reader reader, const std::string& name, std::string* data = nullptr) {
        // Starting from a non-null address makes the null check after a failure catch a reader
        // that leaves the pointer untouched.
        unsigned char* out = reinterpret_cast<unsigned char*>(&sentinel_);
        const int length = reader(name.c_str(), &out);
        if (length < 0) {
            EXPECT_EQ(out, nullptr) << name;
        } else if (out) {
            // The byte past the data must be a NUL, so callers can use text results as C strings.
            EXPECT_EQ(out[length], '\0') << name;
            if (data) {
                *data = bytesOf(out, length);
            }
        } else {
            ADD_FAILURE() << name << ": no buffer with length " << length;
        }
        delete[] out;
        return length;
    }

private:
    char sentinel_ = 0;
};

// The 22 bytes have a NUL in them, and 300 'x' follow, for 322 bytes in all; a reader that stopped
// at the NUL would return only 11.
const std::string kPayload = std::string("PVR payload\0with a NUL", 22) + std::string(300, 'x');

TEST_F(ZipUtilsTest, CCZFileInflatesPlainContainersOfVersionsZeroToTwo) {
    for (uint16_t version : {0, 1, 2}) {
        write(bundle() + "t.ccz", ccz(kPayload, "CCZ!", version));
        std::string data;
        EXPECT_EQ(read(ZipUtils::ccInflateCCZFile, "t.ccz", &data), static_cast<int>(kPayload.size()));
        EXPECT_EQ(data, kPayload) << "version " << version;
    }
}

TEST_F(ZipUtilsTest, CCZFileRefusesBadContainers) {
    const std::string good = ccz(kPayload);
    std::string longer = good;
    // Bytes 12 to 15 hold the inflated length with byte 15 as the lowest, as this case and the
    // next one use it.
    longer[15] =
        static_cast<char>(longer[15] + 1);  // the header promises one byte more than the stream holds
    std::string shorter = good;
    shorter[15] = static_cast<char>(shorter[15] - 1);
    std::string corrupt = good;
    corrupt[20] = static_cast<char>(corrupt[20] ^ 0xff);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 15)},
        {"header only", good.substr(0, 16)},
        {"other magic", "CCZ?" + good.substr(4)},
        {"version 3", ccz(kPayload, "CCZ!", 3)},
        {"compression type 1", ccz(kPayload, "CCZ!", 2, 1)},
        {"encrypted variant", ccz(kPayload, "CCZp", 0)},
        {"length too large", longer},
        {"length too small", shorter},
        // Refused before a buffer of that size is made.
        {"length no stream of its size holds", good.substr(0, 12) + "\x7f\xff\xff\xff" + good.substr(16)},
        {"corrupt stream", corrupt},
        {"stream cut short", good.substr(0, good.size() - 5)},
    };
    for (const auto& c : cases) {
        write(bundle() + "bad.ccz", c.bytes);
        // Every case must fail with -1 and, through read, with a null buffer.
        EXPECT_EQ(read(ZipUtils::ccInflateCCZFile, "bad.ccz"), -1) << c.what;
    }
    EXPECT_EQ(read(ZipUtils::ccInflateCCZFile, "missing.ccz"), -1);
}

TEST_F(ZipUtilsTest, CCZDataUnscramblesWithTheSpriteKeyFirst) {
    // Only the scrambled copy inflates, while the plain container under the same extension fails,
    // so the data reader unscrambles before it looks for the header.
    write(bundle() + "a.pvrzelvo", scrambleSprite(ccz(kPayload)));
    write(bundle() + "plain.pvrzelvo", ccz(kPayload));
    write(bundle() + "empty.pvrzelvo", "");
    std::string data;
    EXPECT_EQ(read(ZipUtils::ccInflateCCZData, "a.pvrzelvo", &data), static_cast<int>(kPayload.size()));
    EXPECT_EQ(data, kPayload);
    EXPECT_EQ(read(ZipUtils::ccInflateCCZData, "plain.pvrzelvo"), -1);
    EXPECT_EQ(read(ZipUtils::ccInflateCCZData, "empty.pvrzelvo"), -1);
    EXPECT_EQ(read(ZipUtils::ccInflateCCZData, "missing.pvrzelvo"), -1);
}

TEST_F(ZipUtilsTest, GZipFileInflatesGzipAndPassesOtherFilesThrough) {
    write(bundle() + "a.gz", gzip(kPayload));
    write(bundle() + "plain.txt", kPayload);
    write(bundle() + "empty", "");
    // The same name in the temporary folder holds other content, so the result shows which folder
    // was searched.
    write(tmpdir() + "a.gz", gzip("downloaded"));
    std::string data;
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "a.gz", &data), static_cast<int>(kPayload.size()));
    EXPECT_EQ(data, kPayload);
    // A full path is used as it stands, and a file without a gzip header comes back unchanged.
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, bundle() + "plain.txt", &data),
              static_cast<int>(kPayload.size()));
    EXPECT_EQ(data, kPayload);
    // An empty file gives length 0 with a buffer holding only the NUL, not a failure.
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "empty"), 0);
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "missing.gz"), -1);

    putTmpdirFirst();
    // After putTmpdirFirst the temporary folder is searched first: "downloaded" is 10 bytes.
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "a.gz", &data), 10);
    EXPECT_EQ(data, "downloaded");
}

TEST_F(ZipUtilsTest, GZipFileRefusesCorruptAndTruncatedMembers) {
    const std::string member = gzip(kPayload);
    std::string corrupt = member;
    corrupt[member.size() / 2] = static_cast<char>(corrupt[member.size() / 2] ^ 0xff);
    // A flipped byte in the middle of the stream, a member missing 6 of its 8 trailer bytes, and
    // only the first 12 bytes of the member.
    for (const std::string& bytes : {corrupt, member.substr(0, member.size() - 6), member.substr(0, 12)}) {
        write(bundle() + "bad.gz", bytes);
        EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "bad.gz"), -1) << bytes.size() << " bytes";
    }
}

TEST_F(ZipUtilsTest, GZipFileGrowsItsBufferForLargeFiles) {
    std::string large;
    // The inflated text grows past 300 KiB, far larger than its compressed file, so the reader
    // cannot size its buffer from the input alone.
    for (int i = 0; large.size() < 300 * 1024; ++i) {
        large += std::to_string(i * 7919) + ",";
    }
    write(bundle() + "large.gz", gzip(large));
    std::string data;
    EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, "large.gz", &data), static_cast<int>(large.size()));
    EXPECT_EQ(data, large);
}

// One gzip member of `size` zero bytes, made without holding them.
std::string gzipZeros(size_t size) {
    z_stream stream = {};
    // Level 1 keeps the 256 MiB case fast, and window bits 31 (15 plus 16) make zlib write a gzip
    // wrapper instead of a zlib one.
    deflateInit2(&stream, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // One static megabyte of zeros is fed over and over, so the whole input is never held, and
    // being static keeps it off the stack.
    static const unsigned char zeros[1 << 20] = {};
    std::string out;
    unsigned char chunk[1 << 16];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // For 256 MiB the loop feeds 256 slices of 1 MiB; size reaches 0 only on the last slice,
        // which alone is deflated with Z_FINISH and ends the stream.
        const size_t take = std::min(size, sizeof zeros);
        size -= take;
        stream.next_in = const_cast<unsigned char*>(zeros);
        stream.avail_in = static_cast<uInt>(take);
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            rc = deflate(&stream, size == 0 ? Z_FINISH : Z_NO_FLUSH);
            // The inner loop drains output until deflate leaves room in chunk, which means it has
            // nothing more to give for this input.
            out.append(reinterpret_cast<char*>(chunk), sizeof chunk - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

TEST_F(ZipUtilsTest, GZipFileRefusesMoreThanTheBoundInflatedOrPlain) {
    // 256u << 20 is 268435456 bytes.
    const size_t bound = 256u << 20;
    const std::string member = gzipZeros(bound);
    write(bundle() + "bound.gz", member);
    // The concatenated member adds one inflated byte, so the limit must be counted across members
    // and not per member.
    write(bundle() + "over.gz", member + gzip("x"));  // a second member: one byte past the bound
    // Sparse: a plain file of zeros that costs no disk.
    write(bundle() + "over.txt", "");
    // truncate extends the empty file to bound + 1 zero bytes without writing them.
    ASSERT_EQ(truncate((bundle() + "over.txt").c_str(), static_cast<off_t>(bound + 1)), 0);
    const struct {
        const char* name;
        int length;
    } cases[] = {
        {"bound.gz", static_cast<int>(bound)},
        {"over.gz", -1},
        {"over.txt", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(ZipUtils::ccInflateGZipFile, c.name), c.length) << c.name;
    }
}

TEST(ZipUtilsDecoderTest, EncodedPvrDecoderRefusesAndLeavesTheDataAlone) {
    unsigned int words[3] = {1, 2, 3};
    // With these three words the decoder refuses, and the first and last words stay as they were.
    EXPECT_FALSE(ZipUtils::ccDecodeEncodedPvr(words, 3));
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[2], 3u);
}

}  // namespace
