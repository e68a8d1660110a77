#ifndef ZELVO_TESTS_STEPPING_INFLATE_H
#define ZELVO_TESTS_STEPPING_INFLATE_H

// The reference gzip inflater: the plain loop that hands zlib one input byte and one output byte per
// call, with one retry after a data error. Its answers, the -2 cases of that stepping included, are what
// gzdecompress must give while it decodes in bulk; the tests and the fuzz target compare the two.
int steppingGzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length);

#endif
