// The engine's compressed-resource readers on any file: gzip, CCZ, the scrambled CCZ of ".pvrzelvo"
// textures, and the PVR reader behind each of them.
//
// Input: one byte picks the file name (and so the reader), then the file's bytes.
#include "FuzzSupport.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTexturePVR.h"

using namespace cocos2d;

namespace {

const char* const kNames[] = {"t.gz", "t.ccz", "t.pvrzelvo", "t.pvr"};

void checkBuffer(int length, unsigned char* out) {
    if (length < 0) {
        FUZZ_CHECK(out == nullptr);
        return;
    }
    FUZZ_CHECK(out != nullptr && out[length] == '\0');
    delete[] out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* name = kNames[data[0] % (sizeof kNames / sizeof *kNames)];
    const std::string path = fuzz::resourceFolder() + "bundle/" + name;
    fuzz::writeFile(path, data + 1, size - 1);

    unsigned char* out = nullptr;
    switch (data[0] % 4) {
        case 0:
            checkBuffer(ZipUtils::ccInflateGZipFile(name, &out), out);
            break;
        case 1:
            checkBuffer(ZipUtils::ccInflateCCZFile(path.c_str(), &out), out);
            break;
        case 2:
            checkBuffer(ZipUtils::ccInflateCCZData(path.c_str(), &out), out);
            break;
        default:
            break;
    }
    // Releases itself when it fails.
    CCTexturePVR* texture = new CCTexturePVR();
    if (texture->initWithContentsOfFile(path.c_str())) {
        for (unsigned int level = 0; level < texture->getNumberOfMipmaps(); ++level) {
            FUZZ_CHECK(texture->getMipmapLength(level) > 0);
        }
        texture->release();
    }
    return 0;
}
