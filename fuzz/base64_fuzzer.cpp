// Decoding any text into exactly the room the header promises, and the round trip of any bytes.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0;
    }
    const int length = static_cast<int>(size);
    std::vector<char> input(data, data + size);

    // Heap buffers of the exact size, so that one byte too many is caught.
    std::vector<char> decoded(3 * ((size + 3) / 4) + 1);
    const int written = base64_decode(decoded.data(), input.data(), length);
    FUZZ_CHECK(written >= 0 && static_cast<size_t>(written) < decoded.size());
    FUZZ_CHECK(decoded[written] == '\0');

    std::vector<char> encoded(4 * ((size + 2) / 3) + 1);
    const int characters = base64_encode(encoded.data(), input.data(), length);
    FUZZ_CHECK(static_cast<size_t>(characters) == encoded.size() - 1 && encoded[characters] == '\0');
    std::vector<char> back(3 * ((encoded.size() - 1 + 3) / 4) + 1);
    const int restored = base64_decode(back.data(), encoded.data(), characters);
    FUZZ_CHECK(restored == length && memcmp(back.data(), data, size) == 0);
    return 0;
}
