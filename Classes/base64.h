#ifndef ZELVO_BASE64_H
#define ZELVO_BASE64_H

// Writes 4 * ceil(length / 3) characters and a NUL; returns the characters written.
int base64_encode(char* output, char* input, int length);

// Stops at the first '=', reads ' ' as '+', and gives every other byte outside the alphabet the value 255.
// Writes the bytes and a NUL; returns the bytes written. The output needs 3 * ceil(length / 4) + 1 bytes.
int base64_decode(char* output, char* input, int length);

#endif
