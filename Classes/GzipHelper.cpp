#include "GzipHelper.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

// gzdecompress answers exactly as a loop that hands zlib one input byte and one output byte per call would
// (its -2 cases come from that stepping), but decodes in bulk wherever that cannot change the answer.
//
// zlib's decoder takes input bytes only when it needs their bits, and its fast path gives back whole bytes
// it read ahead, so a bulk call and a run of one-byte calls pass through the same sequence of byte events:
// an input byte taken, an output byte written, and for stored blocks both at once. A one-byte call takes
// at most one of each, so the run of one-byte calls is fixed by where each call begins. A call necessarily
// begins between two output bytes of one match and before each stored byte; elsewhere, where input and
// output bytes alternate, the pairing depends on history.
//
// The bulk call stops at the first byte event that reaches a limit; the one-byte call that takes it began
// there or one event earlier. When that point is a certain call start, or both readings give the same
// answer, the answer is known; otherwise the decoding is replayed from a certain call start before it.

namespace {

// A 32 KiB window (15) plus 16: zlib writes and accepts the gzip wrapper only.
constexpr int kGzipWindowBits = 15 + 16;

// Output bytes before the stopping point searched for a certain call start on the first replay; every
// further replay searches sixteen times as far back.
constexpr unsigned long kReplayMargin = 256;

struct Outcome {
    int code;              // 0, -1 or -2
    unsigned long length;  // the inflated length, when code is 0
};

constexpr Outcome kFailed = {-1, 0};

bool sameOutcome(const Outcome& a, const Outcome& b) {
    return a.code == b.code && (a.code != 0 || a.length == b.length);
}

uInt clampToUInt(unsigned long n) {
    return static_cast<uInt>(std::min<unsigned long>(n, UINT_MAX));
}

int inflateWith(z_stream& s, unsigned long in, unsigned long out) {
    s.avail_in = static_cast<uInt>(in);
    s.avail_out = static_cast<uInt>(out);
    return inflate(&s, Z_NO_FLUSH);
}

// The answer once the stepping loop has stopped without an error.
Outcome settle(const z_stream& s, unsigned long ndata) {
    return {s.total_in < ndata ? -2 : 0, s.total_out};
}

// The stepping loop itself. A data error leaves zlib's inflater in its error state for good, so it ends
// the loop at once.
Outcome stepToEnd(z_stream& s, unsigned long ndata, unsigned long cap) {
    while (s.total_out < cap && s.total_in < ndata) {
        const int rc = inflateWith(s, 1, 1);
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc != Z_OK) {
            return kFailed;
        }
    }
    return settle(s, ndata);
}

// Decodes in bulk until the totals reach the limits, the decoder has to wait for a byte beyond them, or
// the member ends. Returns Z_OK for a wait, otherwise zlib's result.
int advance(z_stream& s, unsigned long inLimit, unsigned long outLimit) {
    int rc;
    do {
        rc = inflateWith(s, clampToUInt(inLimit - s.total_in), clampToUInt(outLimit - s.total_out));
    } while (rc == Z_OK &&
             ((s.avail_in == 0 && s.total_in < inLimit) || (s.avail_out == 0 && s.total_out < outLimit)));
    return rc == Z_BUF_ERROR ? Z_OK : rc;
}

// True between two output bytes of one match and before a stored byte: no one-byte call spans such a point.
bool atCallStart(z_stream& s) {
    // Bits of the current code << 16 plus the bytes of its match written, or -65536 plus the bytes left
    // in the current stored block.
    const long mark = inflateMark(&s);
    const bool insideMatch = mark > 0 && (mark & 0xffff) != 0;
    const bool insideStored = mark > -65536 && mark < 0;
    return insideMatch || insideStored;
}

// Starts again, stops short of the output count `outMark`, and looks ahead one output byte at a time for a
// certain call start, from which the stepping loop then runs. The stream start is the last resort.
Outcome replay(z_stream& s, unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long cap,
               unsigned long outMark) {
    for (unsigned long margin = kReplayMargin;; margin *= 16) {
        if (inflateReset(&s) != Z_OK) {
            return kFailed;
        }
        s.next_in = data;
        s.next_out = out;
        if (margin >= outMark) {
            return stepToEnd(s, ndata, cap);
        }
        int rc = advance(s, ndata - 1, outMark - margin);
        while (rc == Z_OK && !atCallStart(s) && s.total_out < outMark) {
            rc = advance(s, ndata - 1, s.total_out + 1);
        }
        if (rc != Z_OK) {
            return kFailed;
        }
        if (atCallStart(s)) {
            return stepToEnd(s, ndata, cap);
        }
    }
}

// At the stopping point, not a certain call start. If the one-byte call that takes the next byte began one
// event earlier, its byte of the other kind is spent: that reading takes the next byte alone. The other
// reading may also take one byte of the other kind.
Outcome decide(z_stream& s, unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long cap) {
    const unsigned long outMark = s.total_out;
    int rc = inflateWith(s, 0, 1);
    const bool outputFirst = rc != Z_BUF_ERROR;
    if (!outputFirst) {
        rc = inflateWith(s, 1, 0);
    }
    if (rc == Z_BUF_ERROR) {  // only a stored byte needs both at once; replaying is always exact
        return replay(s, data, ndata, out, cap, outMark);
    }
    if (rc != Z_OK && rc != Z_STREAM_END) {
        return kFailed;
    }
    const Outcome late = settle(s, ndata);
    if (rc == Z_STREAM_END) {
        return late;
    }
    rc = outputFirst ? inflateWith(s, 1, 0) : inflateWith(s, 0, 1);
    const Outcome early = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR ? settle(s, ndata) : kFailed;
    return sameOutcome(early, late) ? early : replay(s, data, ndata, out, cap, outMark);
}

Outcome inflateMember(z_stream& s, unsigned char* data, unsigned long ndata, unsigned char* out,
                      unsigned long cap) {
    if (ndata == 0 || cap == 0) {
        return settle(s, ndata);
    }
    const int rc = advance(s, ndata - 1, cap - 1);
    if (rc == Z_STREAM_END) {
        return settle(s, ndata);
    }
    if (rc != Z_OK) {
        return kFailed;
    }
    return atCallStart(s) ? stepToEnd(s, ndata, cap) : decide(s, data, ndata, out, cap);
}

// True once zlib has read the member's trailer and found it right: from then on every call answers
// Z_STREAM_END, while any earlier state has nothing to do without input and answers otherwise.
bool memberEnded(z_stream& s) {
    return inflateWith(s, 0, 0) == Z_STREAM_END;
}

int inflateGzip(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length,
                bool wholeOnly) {
    if (length == nullptr) {
        return -1;
    }
    z_stream s{};
    s.next_in = data;
    s.next_out = out;
    if (inflateInit2(&s, kGzipWindowBits) != Z_OK) {
        return -1;
    }
    Outcome outcome = inflateMember(s, data, ndata, out, *length);
    if (wholeOnly && outcome.code == 0 && !memberEnded(s)) {
        outcome = kFailed;
    }
    if (inflateEnd(&s) != Z_OK) {
        return -1;
    }
    if (outcome.code == 0) {
        *length = outcome.length;
    }
    return outcome.code;
}

}  // namespace

int gzcompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length) {
    if (data == nullptr || ndata == 0 || length == nullptr) {
        return -1;
    }
    const unsigned long cap = *length;
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return -1;
    }
    s.next_in = data;
    s.next_out = out;
    int result = 0;
    // The counts are handed over in pieces zlib's 32-bit fields can hold.
    while (s.total_in < ndata) {
        if (s.total_out >= cap) {
            result = static_cast<int>(std::min<unsigned long>(ndata - s.total_in, INT_MAX));
            break;
        }
        s.avail_in = clampToUInt(ndata - s.total_in);
        s.avail_out = clampToUInt(cap - s.total_out);
        if (deflate(&s, Z_NO_FLUSH) != Z_OK) {
            result = -1;
            break;
        }
    }
    if (result == 0) {
        int rc;
        do {
            s.avail_out = clampToUInt(cap - s.total_out);
            rc = deflate(&s, Z_FINISH);
        } while (rc == Z_OK);
        if (rc != Z_STREAM_END) {
            result = -1;
        }
    }
    if (deflateEnd(&s) != Z_OK && result == 0) {
        result = -1;
    }
    if (result == 0) {
        *length = s.total_out;
    }
    return result;
}

int gzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length) {
    return inflateGzip(data, ndata, out, length, false);
}

int gzdecompressWhole(unsigned char* data, unsigned long ndata, unsigned char* out, unsigned long* length) {
    return inflateGzip(data, ndata, out, length, true);
}
