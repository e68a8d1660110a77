#ifndef CC_ZIP_UTILS_H
#define CC_ZIP_UTILS_H

namespace cocos2d {

// Readers of compressed resource files.
//
// Buffers: every reader that succeeds returns the data length (0 or more) and stores in *out a buffer made
// with new[], owned by the caller and freed with delete[] (the same family as CCFileUtils::getFileData),
// with one NUL byte after the data. Every failure returns -1 and leaves *out null.
class ZipUtils {
public:
    // The sprite key; only its first kSpriteKeyLength bytes scramble, in ".pvrzelvo" textures and in the
    // sprite files that the scripts load.
    static const char kSpriteKey[];
    static const int kSpriteKeyLength = 5;

    // A gzip file, or any other file unchanged (zlib's gzip reader is transparent). The name is resolved
    // through the search paths.
    static int ccInflateGZipFile(const char* path, unsigned char** out);

    // A CCZ container read through CCFileUtils::getFileData: "CCZ!" (version 0 to 2) or "CCZp" (version 0),
    // compression type 0 (zlib), big-endian uncompressed length at 12, zlib stream from 16. The length
    // must match what the stream inflates to.
    static int ccInflateCCZFile(const char* path, unsigned char** out);

    // As ccInflateCCZFile for a file scrambled whole with the sprite key.
    static int ccInflateCCZData(const char* path, unsigned char** out);

    // Decoder of "CCZp" payloads, `len` 32-bit words in place. Its key is never set, so it refuses every
    // payload (false) and leaves the data untouched; "CCZp" containers therefore fail to read.
    static bool ccDecodeEncodedPvr(unsigned int* data, int len);
};

}  // namespace cocos2d

#endif
