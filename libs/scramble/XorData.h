#ifndef ZELVO_XORDATA_H
#define ZELVO_XORDATA_H

// Byte i of the buffer is XORed with key byte (i % keyLength); the same call scrambles and unscrambles.
void xorData(char* buffer, const char* key, int length, int keyLength);

// As xorData, then the last byte becomes NUL: a scrambled core script carries one spare trailing byte.
void xorDataForJsCore(char* buffer, const char* key, int length, int keyLength);

#endif
