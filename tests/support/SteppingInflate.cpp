#include "SteppingInflate.h"

#include <zlib.h>

int steppingGzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out,
                         unsigned long* length) {
    static const unsigned char kZlibHeader[] = {0x78, 0x01};
    z_stream s{};
    s.next_in = data;
    s.avail_in = 0;
    s.next_out = out;
    if (inflateInit2(&s, 31) != Z_OK) {
        return -1;
    }
    while (s.total_out < *length && s.total_in < ndata) {
        s.avail_in = 1;
        s.avail_out = 1;
        int rc = inflate(&s, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc == Z_DATA_ERROR) {
            s.next_in = const_cast<unsigned char*>(kZlibHeader);
            s.avail_in = sizeof kZlibHeader;
            rc = inflate(&s, Z_NO_FLUSH);
        }
        if (rc != Z_OK) {
            inflateEnd(&s);
            return -1;
        }
    }
    if (inflateEnd(&s) != Z_OK) {
        return -1;
    }
    if (s.total_in < ndata) {
        return -2;
    }
    *length = s.total_out;
    return 0;
}
