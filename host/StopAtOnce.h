#ifndef ZELVO_STOPATONCE_H
#define ZELVO_STOPATONCE_H

// Ends the process with status 1 and the line "zelvo: stopping (why)", without allocating and without
// running anything of the engine or the script engine again: for a run that cannot go on (out of memory,
// a thread that cannot start, a main thread that does not come back for a stop), whose every store
// survives a kill as well. Any thread.
[[noreturn]] void stopAtOnce(const char* why);

#endif
