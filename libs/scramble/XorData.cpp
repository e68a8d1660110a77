#include "XorData.h"

void xorData(char* buffer, const char* key, int length, int keyLength) {
    // Without a key byte to cycle through there is nothing to scramble with.
    if (keyLength < 1) {
        return;
    }
    for (int i = 0; i < length; ++i) {
        buffer[i] ^= key[i % keyLength];
    }
}

void xorDataForJsCore(char* buffer, const char* key, int length, int keyLength) {
    // An empty file has no spare byte to turn into the NUL, so it is left alone; without a key the buffer
    // is left as read rather than half processed.
    if (length < 1 || keyLength < 1) {
        return;
    }
    xorData(buffer, key, length, keyLength);
    buffer[length - 1] = '\0';
}
