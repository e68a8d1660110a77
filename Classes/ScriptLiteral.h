#ifndef ZELVO_SCRIPTLITERAL_H
#define ZELVO_SCRIPTLITERAL_H

#include <string>

// The text as it must stand between the apostrophes of a script string literal evaluated by the script
// host, which reads a text one character per byte: a backslash and an apostrophe get a backslash; a byte
// below 0x20 (line ends among them) and the UTF-8 forms of U+2028 and U+2029, which end a line where a
// text is decoded as UTF-8, become \xNN escapes byte by byte, so the literal still holds one character
// per byte. A text without such bytes comes back unchanged.
std::string escapeForScriptString(const std::string& text);

#endif
