#include "StopAtOnce.h"

#include <unistd.h>

#include <cstdio>

void stopAtOnce(const char* why) {
    // What the engine logged so far still comes out.
    fflush(stdout);
    fprintf(stderr, "zelvo: stopping (%s)\n", why);
    fflush(stderr);
    _exit(1);
}
