#include "StopAtOnce.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

void stopAtOnce(const char* why) {
    // What the engine logged so far still comes out, unless a thread that is held owns the stream.
    if (ftrylockfile(stdout) == 0) {
        fflush(stdout);
        funlockfile(stdout);
    }
    // Past the stream and its lock, for the same reason.
    char line[512];
    snprintf(line, sizeof line, "zelvo: stopping (%s)\n", why);
    for (size_t written = 0, length = strlen(line); written < length;) {
        const ssize_t n = write(STDERR_FILENO, line + written, length - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    _exit(1);
}
