#ifndef ZELVO_PLATFORM_NSLOG_H
#define ZELVO_PLATFORM_NSLOG_H

#include <string>

// The platform log: the formatted text as exactly one line on standard error. Line breaks inside the
// text are written as "\n" so that one call stays one line; a trailing one is dropped. Safe from any
// thread. Where the iOS code formats a platform string with "%@", this one takes a C string with "%s".
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A credential (token, session) as it may go into the log: its first three bytes, "…" and its length in
// bytes, or only the length when it is shorter than eight bytes.
std::string maskedCredential(const std::string& secret);

#endif
