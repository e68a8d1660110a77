// The game-server connection's receive path on any byte stream: lengths near and past the limit, cut
// frames, members that inflate far beyond their size.
#include <zlib.h>

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "GameFrame.h"

namespace {

// Bytes of a whole gzip member, inflated in bulk by zlib.
bool inflateMember(const std::string& member, std::string* text) {
    z_stream s{};
    if (inflateInit2(&s, 15 + 16) != Z_OK) {
        return false;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    s.avail_in = static_cast<uInt>(member.size());
    text->assign(30 * member.size(), '\0');
    s.next_out = reinterpret_cast<Bytef*>(&(*text)[0]);
    s.avail_out = static_cast<uInt>(text->size());
    const int rc = inflate(&s, Z_FINISH);
    text->resize(s.total_out);
    const bool whole = rc == Z_STREAM_END && s.avail_in == 0;
    inflateEnd(&s);
    return whole;
}

}  // namespace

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
        std::string expected;
        FUZZ_CHECK(inflateMember(lastRead, &expected) && expected == text);
    }
    return 0;
}
