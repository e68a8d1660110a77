// gzdecompress against the loop it stands for (one input byte and one output byte per zlib call, shared
// with the tests) and against zlib's own inflate of whole members; gzdecompressWhole against both;
// gzcompress against zlib's inflate.
//
// Input: two bytes of output capacity (big-endian), then the bytes.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "GzipHelper.h"
#include "SteppingInflate.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void checkDecompress(const Bytes& in, unsigned long capacity) {
    Bytes expected(capacity + 1, 0);  // one guard byte
    unsigned long expectedLength = capacity;
    Bytes referenceInput = in;
    const int expectedCode =
        steppingGzdecompress(referenceInput.data(), referenceInput.size(), expected.data(), &expectedLength);

    Bytes actual(capacity + 1, 0);
    unsigned long actualLength = capacity;
    Bytes input = in;  // the routine's pointer is not const
    const int code = gzdecompress(input.data(), input.size(), actual.data(), &actualLength);
    FUZZ_CHECK(code == expectedCode);
    FUZZ_CHECK(actualLength == expectedLength);
    FUZZ_CHECK(actual[capacity] == 0);
    if (code == 0) {
        FUZZ_CHECK(memcmp(actual.data(), expected.data(), actualLength) == 0);
    }
    FUZZ_CHECK(input == in);

    Bytes whole;
    const bool isWhole = fuzz::inflateWholeMember(in.data(), in.size(), 1 << 20, &whole);
    if (code == 0 && isWhole) {
        FUZZ_CHECK(Bytes(actual.begin(), actual.begin() + actualLength) == whole);
    }
    if (isWhole) {
        // With room to spare, a whole member always inflates to zlib's text.
        Bytes spare(whole.size() + 1);
        unsigned long spareLength = spare.size();
        FUZZ_CHECK(gzdecompress(input.data(), input.size(), spare.data(), &spareLength) == 0);
        FUZZ_CHECK(Bytes(spare.begin(), spare.begin() + spareLength) == whole);
    }

    // The whole-member inflater: gzdecompress's answer, except that a 0 stands only for a member zlib
    // itself ends exactly at the input's end (too large a text cannot give 0 here: the capacity is below
    // 64 KiB).
    Bytes strict(capacity + 1, 0);
    unsigned long strictLength = capacity;
    const int strictCode = gzdecompressWhole(input.data(), input.size(), strict.data(), &strictLength);
    const bool refused = code == 0 && !isWhole;
    FUZZ_CHECK(strictCode == (refused ? -1 : code));
    FUZZ_CHECK(strictLength == (refused ? capacity : actualLength));
    FUZZ_CHECK(strict[capacity] == 0);
    if (strictCode == 0) {
        FUZZ_CHECK(Bytes(strict.begin(), strict.begin() + strictLength) == whole);
    }
    FUZZ_CHECK(input == in);
}

void checkCompress(const Bytes& in, unsigned long capacity) {
    z_stream bound{};
    deflateInit2(&bound, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    const unsigned long enough = deflateBound(&bound, in.size());
    deflateEnd(&bound);

    Bytes input = in;
    Bytes member(capacity + 1, 0);
    unsigned long length = capacity;
    const int code = gzcompress(input.empty() ? nullptr : input.data(), input.size(), member.data(), &length);
    FUZZ_CHECK(member[capacity] == 0);
    if (in.empty()) {
        FUZZ_CHECK(code == -1 && length == capacity);
        return;
    }
    if (capacity >= enough) {
        FUZZ_CHECK(code == 0);
    }
    if (code > 0) {
        FUZZ_CHECK(static_cast<size_t>(code) <= in.size() && length == capacity);
    }
    if (code != 0) {
        return;
    }
    FUZZ_CHECK(length <= capacity);
    member.resize(length);
    Bytes text;
    FUZZ_CHECK(fuzz::inflateWholeMember(member.data(), member.size(), in.size(), &text) && text == in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const unsigned long capacity = static_cast<unsigned long>(data[0]) << 8 | data[1];
    const Bytes in(data + 2, data + size);
    checkDecompress(in, capacity);
    checkCompress(in, capacity);
    return 0;
}
