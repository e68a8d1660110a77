#ifndef ZELVO_PLATFORM_PLATFORMPROCESS_H
#define ZELVO_PLATFORM_PLATFORMPROCESS_H

// What the process needs before anything else runs; the host calls it first in main, before any thread
// starts. Keeps the C library locale at "C" (numbers are read and written with "."), ignores SIGPIPE for
// the whole process (a peer that closes a socket gives an error, not the end of the process) and
// initialises libcurl on the first call (curl_global_init is not thread-safe). Returns false, after a
// platform log line, when libcurl could not be initialised.
bool PlatformSetUpProcess();

#endif
