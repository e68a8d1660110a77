#include "support/zip_support/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "XorData.h"
#include "platform/CCFileUtils.h"

namespace cocos2d {

const char ZipUtils::kSpriteKey[] = "青松mix";

namespace {

const unsigned long kCCZHeaderLength = 16;
// Deflate writes at most 258 bytes for two bits of input; a zlib stream of n bytes never inflates to more
// than this many times n.
const unsigned long kMaxInflateRatio = 1032;
const unsigned int kGZipChunk = 64 * 1024;
// A gzip file may inflate a thousandfold; far above any texture or text the game reads, a file's bytes
// are refused rather than collected.
const unsigned long kMaxGZipBytes = 256ul << 20;

unsigned int readBigEndian16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

unsigned long readBigEndian32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Checks the header of a whole CCZ file and inflates its stream into a new buffer. Takes `file` (new[])
// and frees it on every path.
int inflateCCZ(unsigned char* file, unsigned long length, unsigned char** out) {
    const std::unique_ptr<unsigned char[]> owned(file);
    if (length < kCCZHeaderLength) {
        return -1;
    }
    const unsigned int compressionType = readBigEndian16(file + 4);
    const unsigned int version = readBigEndian16(file + 6);
    if (memcmp(file, "CCZ!", 4) == 0) {
        if (version > 2) {
            return -1;
        }
    } else if (memcmp(file, "CCZp", 4) == 0) {
        // The length field is part of the encoded words, so it is read only after decoding.
        const int words = static_cast<int>((length - 12) / 4);
        if (version != 0 ||
            !ZipUtils::ccDecodeEncodedPvr(reinterpret_cast<unsigned int*>(file + 12), words)) {
            return -1;
        }
    } else {
        return -1;
    }
    if (compressionType != 0) {
        return -1;
    }

    const unsigned long expected = readBigEndian32(file + 12);
    // A header may promise gigabytes for a stream of a few bytes; the buffer is sized by that promise.
    if (expected > static_cast<unsigned long>(INT_MAX) ||
        expected / kMaxInflateRatio > length - kCCZHeaderLength) {
        return -1;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[expected + 1];
    if (!buffer) {
        return -1;
    }
    uLongf produced = expected;
    const int rc = uncompress(buffer, &produced, file + kCCZHeaderLength, length - kCCZHeaderLength);
    // A stream that ends early would leave the tail of the buffer unwritten.
    if (rc != Z_OK || produced != expected) {
        delete[] buffer;
        return -1;
    }
    buffer[expected] = '\0';
    *out = buffer;
    return static_cast<int>(expected);
}

// Doubles a full buffer of `length` bytes (plus its NUL slot), freeing the old one; null when it cannot,
// also once it holds more than kMaxGZipBytes.
unsigned char* grow(unsigned char* buffer, unsigned long length, unsigned long* capacity) {
    const unsigned long grown = std::min<unsigned long>(*capacity * 2, kMaxGZipBytes + 1);
    unsigned char* larger = grown > *capacity ? new (std::nothrow) unsigned char[grown + 1] : nullptr;
    if (larger) {
        memcpy(larger, buffer, length);
    }
    delete[] buffer;
    *capacity = grown;
    return larger;
}

}  // namespace

int ZipUtils::ccInflateGZipFile(const char* path, unsigned char** out) {
    if (!out) {
        return -1;
    }
    *out = nullptr;
    if (!path || !*path) {
        return -1;
    }
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    gzFile file = gzopen(fullPath.c_str(), "rb");
    if (!file) {
        return -1;
    }
    unsigned long capacity = kGZipChunk;
    unsigned long length = 0;
    unsigned char* buffer = new (std::nothrow) unsigned char[capacity + 1];
    int n = 0;
    while (buffer && (n = gzread(file, buffer + length, static_cast<unsigned int>(capacity - length))) > 0) {
        length += static_cast<unsigned long>(n);
        if (length == capacity) {
            buffer = grow(buffer, length, &capacity);
        }
    }
    // A member that ends early reads as far as it goes and leaves Z_BUF_ERROR behind.
    int error = Z_OK;
    gzerror(file, &error);
    gzclose(file);
    if (!buffer || n < 0 || error != Z_OK) {
        delete[] buffer;
        return -1;
    }
    buffer[length] = '\0';
    *out = buffer;
    return static_cast<int>(length);
}

int ZipUtils::ccInflateCCZFile(const char* path, unsigned char** out) {
    if (!out) {
        return -1;
    }
    *out = nullptr;
    unsigned long length = 0;
    unsigned char* file = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &length);
    if (!file) {
        return -1;
    }
    return inflateCCZ(file, length, out);
}

int ZipUtils::ccInflateCCZData(const char* path, unsigned char** out) {
    if (!out) {
        return -1;
    }
    *out = nullptr;
    unsigned long length = 0;
    unsigned char* file = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &length);
    // An empty file still comes with a buffer (its terminating NUL), which is freed here as well.
    if (!file || length == 0 || length > static_cast<unsigned long>(INT_MAX)) {
        delete[] file;
        return -1;
    }
    xorData(reinterpret_cast<char*>(file), kSpriteKey, static_cast<int>(length), kSpriteKeyLength);
    return inflateCCZ(file, length, out);
}

bool ZipUtils::ccDecodeEncodedPvr(unsigned int* data, int len) {
    (void)data;
    (void)len;
    return false;
}

}  // namespace cocos2d
