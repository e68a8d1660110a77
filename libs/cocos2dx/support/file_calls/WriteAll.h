#ifndef ZELVO_SUPPORT_WRITE_ALL_H
#define ZELVO_SUPPORT_WRITE_ALL_H

#include <cstddef>

namespace cocos2d {

// Writes all `size` bytes to `fd`, going on after a short write or a signal; false at the first error.
// A plain file call: safe on any thread.
bool writeAll(int fd, const void* data, size_t size);

}  // namespace cocos2d

#endif
