#ifndef ZELVO_GZIPHELPER_H
#define ZELVO_GZIPHELPER_H

// Both routines keep no state and allocate nothing beyond zlib's stream for the call; they may run on
// several threads at once. The caller owns both buffers (no NUL is appended).

// Writes data as one gzip member (default level, 32 KiB window) into out; *length holds the capacity going
// in and the member's length coming out (written only on 0). Returns 0; -1 for null or empty input or any
// zlib failure, including a buffer that runs out while the member is being finished; or the positive
// count of input bytes left unconsumed when the buffer filled first.
int gzcompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

// Inflates one gzip member (no zlib or raw streams) into out; *length holds the capacity going in and the
// inflated length coming out (written only on 0). The answers are those of feeding zlib one input byte
// and one output byte per call: 0 when all input was consumed, also for a member cut short (what was
// inflated so far); -1 on corrupt or non-gzip data (header, deflate data, CRC-32 or length trailer);
// -2 when input is left over (the capacity was reached first, or bytes follow the member). The capacity
// must therefore exceed the inflated size by at least one byte.
int gzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

// As gzdecompress, for a caller that must not take a part for the whole: 0 only when the input is exactly
// one gzip member whose CRC-32 and length trailer check out; a member cut short, empty input and a member
// whose trailer is missing give -1. Otherwise gzdecompress's answer, including -2 for a capacity that does
// not exceed the inflated size.
int gzdecompressWhole(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

#endif
