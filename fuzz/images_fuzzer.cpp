// PNG, JPEG and WebP through the engine's image class, from memory and through the scrambled file that
// stands in for a ".png" or ".jpg" name.
//
// Input: one byte picks the way in, then the image's bytes.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "XorData.h"
#include "platform/CCImage.h"

using namespace cocos2d;

namespace {

const char kImageKey[] = "Mb7QwErTy2UiOp9AsLfGh3Jk";

void checkImage(CCImage& image, bool ok) {
    if (!ok) {
        FUZZ_CHECK(image.getData() == nullptr && image.getWidth() == 0 && image.getHeight() == 0);
        return;
    }
    FUZZ_CHECK(image.getWidth() > 0 && image.getHeight() > 0);
    FUZZ_CHECK(static_cast<size_t>(image.getDataLen()) ==
               static_cast<size_t>(image.getWidth()) * image.getHeight() * 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 20)) {
        return 0;
    }
    std::vector<unsigned char> bytes(data + 1, data + size);
    CCImage image;
    if (data[0] & 1) {
        const std::string name = (data[0] & 2) ? "i.jpg" : "i.png";
        const std::string scrambled = CCImage::scrambledFileName(name);
        xorData(reinterpret_cast<char*>(bytes.data()), kImageKey, static_cast<int>(bytes.size()), 24);
        fuzz::writeFile(fuzz::resourceFolder() + "bundle/" + scrambled, bytes.data(), bytes.size());
        checkImage(image, image.initWithImageFile(name.c_str()));
    } else {
        checkImage(image, image.initWithImageData(bytes.data(), static_cast<int>(bytes.size())));
    }
    return 0;
}
