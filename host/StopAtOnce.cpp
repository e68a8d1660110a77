#include "StopAtOnce.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "support/file_calls/WriteAll.h"

void stopAtOnce(const char* why) {
    // What the engine logged so far still comes out, unless a thread that is held owns the stream.
    if (ftrylockfile(stdout) == 0) {
        fflush(stdout);
        funlockfile(stdout);
    }
    // Past the stream and its lock, for the same reason.
    char line[512];
    snprintf(line, sizeof line, "zelvo: stopping (%s)\n", why);
    cocos2d::writeAll(STDERR_FILENO, line, strlen(line));
    _exit(1);
}
