#ifndef ZELVO_MD5_H
#define ZELVO_MD5_H

#include <cstdint>
#include <string>

// One running MD5 computation (RFC 1321).
class MD5 {
public:
    typedef unsigned int size_type;

    MD5();
    // Digests every byte of text, NUL bytes included, and finalises.
    explicit MD5(const std::string& text);

    void update(const unsigned char* input, size_type length);
    void update(const char* input, size_type length);
    // Pads and stores the digest; once finalised, further calls keep the digest unchanged.
    MD5& finalize();
    // 32 lowercase hexadecimal characters of the digest, or "" before finalize has run.
    std::string toHex() const;

private:
    enum { blocksize = 64 };

    void init();
    void transform(const uint8_t block[blocksize]);

    bool finalized;
    uint8_t buffer[blocksize];
    uint32_t count[2];
    uint32_t state[4];
    uint8_t digest[16];
};

// 32 lowercase hexadecimal characters of the MD5 of every byte of text.
std::string md5(const std::string& text);

#endif
