#ifndef ZELVO_GZIPHELPER_H
#define ZELVO_GZIPHELPER_H

// Writes one gzip member of data into out; *length holds the capacity going in and the member's length
// coming out (written only on 0). Returns 0, -1 for empty input or any zlib failure, or the positive
// count of input bytes left unconsumed when the buffer filled first.
int gzcompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

// Inflates one gzip member into out; *length holds the capacity going in and the inflated length coming
// out (written only on 0). Returns 0 when all input was consumed, -1 on corrupt or non-gzip data, -2 when
// input is left over (the capacity was reached first, or bytes follow the member). The capacity must
// exceed the inflated size by at least one byte.
int gzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

#endif
