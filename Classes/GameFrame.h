#ifndef ZELVO_GAMEFRAME_H
#define ZELVO_GAMEFRAME_H

#include <cstddef>
#include <functional>
#include <string>

// The receiving half of the game-server frame format: a 4-byte big-endian length that counts the whole
// frame, then one gzip member of the text. Kept apart from the connection so that any byte stream can
// drive it.

enum class FrameRead {
    Text,    // a whole frame gave a text
    Closed,  // the stream ended, a read failed, or the peer sent a frame without payload (length 1 to 4)
    Error,   // a length above the limit, or a payload that is not one whole gzip member of a small text
};

// Fills exactly `size` bytes; false when the stream ended or a read failed first.
typedef std::function<bool(unsigned char* data, size_t size)> FrameSource;

// Reads the next frame that carries a text into `text` (NUL bytes kept), skipping frames of length 0.
FrameRead readFrame(const FrameSource& read, std::string* text);

#endif
