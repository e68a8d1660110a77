#include "md5.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// RFC 1321 round constants: floor(abs(sin(i + 1)) * 2^32).
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void storeLittleEndian(uint8_t* output, const uint32_t* input, int words) {
    for (int i = 0; i < words; ++i) {
        for (int k = 0; k < 4; ++k) {
            output[4 * i + k] = static_cast<uint8_t>(input[i] >> (8 * k));
        }
    }
}

}  // namespace

MD5::MD5() {
    init();
}

MD5::MD5(const std::string& text) {
    init();
    // update counts in size_type, so a longer text goes in slices rather than being cut short.
    const char* data = text.data();
    std::string::size_type remaining = text.size();
    while (remaining > 0) {
        const std::string::size_type limit = std::numeric_limits<size_type>::max();
        const size_type slice = static_cast<size_type>(std::min(remaining, limit));
        update(data, slice);
        data += slice;
        remaining -= slice;
    }
    finalize();
}

void MD5::init() {
    finalized = false;
    std::memset(buffer, 0, sizeof buffer);
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    std::memset(digest, 0, sizeof digest);
}

void MD5::update(const unsigned char* input, size_type length) {
    if (length == 0) {
        return;
    }
    size_type index = count[0] / 8 % blocksize;
    count[0] += length << 3;
    if (count[0] < (length << 3)) {
        ++count[1];
    }
    count[1] += length >> 29;

    size_type consumed = 0;
    const size_type room = blocksize - index;
    if (length >= room) {
        std::memcpy(&buffer[index], input, room);
        transform(buffer);
        for (consumed = room; length - consumed >= blocksize; consumed += blocksize) {
            transform(&input[consumed]);
        }
        index = 0;
    }
    std::memcpy(&buffer[index], &input[consumed], length - consumed);
}

void MD5::update(const char* input, size_type length) {
    update(reinterpret_cast<const unsigned char*>(input), length);
}

MD5& MD5::finalize() {
    // Padding a second time would replace the digest with that of different bytes.
    if (finalized) {
        return *this;
    }
    static const uint8_t padding[blocksize] = {0x80};
    uint8_t bits[8];
    storeLittleEndian(bits, count, 2);

    const size_type index = count[0] / 8 % blocksize;
    const size_type padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(bits, 8);

    storeLittleEndian(digest, state, 4);
    std::memset(buffer, 0, sizeof buffer);
    count[0] = count[1] = 0;
    finalized = true;
    return *this;
}

void MD5::transform(const uint8_t block[blocksize]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
               (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        const uint32_t sum = a + f + kSine[i] + x[g];
        a = d;
        d = c;
        c = b;
        b += rotateLeft(sum, kShift[i / 16][i % 4]);
    }

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::string MD5::toHex() const {
    if (!finalized) {
        return "";
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string md5(const std::string& text) {
    return MD5(text).toHex();
}
