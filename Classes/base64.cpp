#include "base64.h"

namespace {

const char b64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    // A '+' that went through form decoding on its way here arrives as a blank.
    if (c == '+' || c == ' ') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return 255;
}

// Byte k of a group depends on values k and k + 1 only, so the first count bytes need count + 1 values.
int writeGroup(const unsigned value[4], int count, char* output) {
    const unsigned bytes[3] = {
        (value[0] << 2) | ((value[1] >> 4) & 3),
        (value[1] << 4) | ((value[2] >> 2) & 15),
        (value[2] << 6) + value[3],
    };
    for (int k = 0; k < count; ++k) {
        output[k] = static_cast<char>(bytes[k] & 0xFF);
    }
    return count;
}

}  // namespace

int base64_encode(char* output, char* input, int length) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(input);
    int written = 0;
    for (int i = 0; i < length; i += 3) {
        const int remaining = length - i;
        const unsigned b0 = in[i];
        const unsigned b1 = remaining > 1 ? in[i + 1] : 0;
        const unsigned b2 = remaining > 2 ? in[i + 2] : 0;
        output[written++] = b64_alphabet[b0 >> 2];
        output[written++] = b64_alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        output[written++] = remaining > 1 ? b64_alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        output[written++] = remaining > 2 ? b64_alphabet[b2 & 63] : '=';
    }
    output[written] = '\0';
    return written;
}

int base64_decode(char* output, char* input, int length) {
    unsigned group[4] = {0, 0, 0, 0};
    int filled = 0;
    int written = 0;
    for (int i = 0; i < length && input[i] != '='; ++i) {
        group[filled++] = valueOf(static_cast<unsigned char>(input[i]));
        if (filled == 4) {
            written += writeGroup(group, 3, output + written);
            filled = 0;
        }
    }
    if (filled > 1) {
        written += writeGroup(group, filled - 1, output + written);
    }
    output[written] = '\0';
    return written;
}
