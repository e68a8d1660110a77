#include "GameFrame.h"

#include <cstdint>
#include <vector>

#include "GzipHelper.h"

namespace {

constexpr uint32_t kHeaderLength = 4;
constexpr uint32_t kMaxFrameLength = 102400;
// A payload must inflate to fewer than this many times its own size.
constexpr unsigned long kInflateRatio = 30;

}  // namespace

FrameRead readFrame(const FrameSource& read, std::string* text) {
    for (;;) {
        unsigned char header[kHeaderLength];
        if (!read(header, kHeaderLength)) {
            return FrameRead::Closed;
        }
        const uint32_t length = static_cast<uint32_t>(header[0]) << 24 |
                                static_cast<uint32_t>(header[1]) << 16 |
                                static_cast<uint32_t>(header[2]) << 8 | header[3];
        if (length > kMaxFrameLength) {
            return FrameRead::Error;
        }
        if (length == 0) {
            continue;
        }
        if (length <= kHeaderLength) {
            return FrameRead::Closed;
        }
        std::vector<unsigned char> payload(length - kHeaderLength);
        if (!read(payload.data(), payload.size())) {
            return FrameRead::Closed;
        }
        // The inflater needs a spare byte, so a text of exactly this size is refused too.
        unsigned long textLength = kInflateRatio * payload.size();
        std::vector<unsigned char> inflated(textLength);
        if (gzdecompressWhole(payload.data(), payload.size(), inflated.data(), &textLength) != 0) {
            return FrameRead::Error;
        }
        text->assign(reinterpret_cast<const char*>(inflated.data()), textLength);
        return FrameRead::Text;
    }
}
