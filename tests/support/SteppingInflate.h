#ifndef ZELVO_TESTS_STEPPING_INFLATE_H
#define ZELVO_TESTS_STEPPING_INFLATE_H

// The gzip inflater as first designed: one input byte and one output byte per zlib call, with its retry
// on a data error. Its answers are the contract gzdecompress must reproduce; the tests and the fuzz
// target compare the two.
int steppingGzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

#endif
