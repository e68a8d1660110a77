#ifndef ZELVO_FUZZ_SUPPORT_H
#define ZELVO_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Stops the run with the input kept: libFuzzer treats an abort as a crash.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

namespace httplib {
class Server;
}

namespace fuzz {

// A fresh folder for this process, removed at exit; the shared file utility takes "<folder>/bundle/"
// as its bundle and "<folder>/Documents" as its Documents folder, with no search paths. Ends with "/".
const std::string& resourceFolder();

// Writes bytes to the path, replacing what was there.
void writeFile(const std::string& path, const uint8_t* data, size_t size);

// zlib's own strict reading: true when the bytes are exactly one whole gzip member whose text has at most
// `limit` bytes; `text` is then that text.
bool inflateWholeMember(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* text);

// Starts the server on 127.0.0.1 (any free port) on a thread of its own, which serves until the process
// ends; returns the port once the server accepts connections.
int serveOnLoopback(httplib::Server& server);

}  // namespace fuzz

#endif
