// The game-server connection's receive path on any byte stream: lengths near and past the limit, cut
// frames, members that inflate far beyond their size.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GameFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t offset = 0;
    std::string lastRead;  // the payload, once a frame's second read is done
    const FrameSource source = [&](unsigned char* out, size_t count) {
        if (count > size - offset) {
            offset = size;
            return false;
        }
        memcpy(out, data + offset, count);
        lastRead.assign(reinterpret_cast<const char*>(data + offset), count);
        offset += count;
        return true;
    };
    for (;;) {
        std::string text;
        const FrameRead result = readFrame(source, &text);
        if (result != FrameRead::Text) {
            break;
        }
        FUZZ_CHECK(text.size() < 30 * lastRead.size());
        std::vector<uint8_t> expected;
        FUZZ_CHECK(fuzz::inflateWholeMember(reinterpret_cast<const uint8_t*>(lastRead.data()),
                                            lastRead.size(), 30 * lastRead.size(), &expected));
        FUZZ_CHECK(std::string(expected.begin(), expected.end()) == text);
    }
    return 0;
}
