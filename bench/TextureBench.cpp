// Loading a 1024 x 1024 PNG through the texture cache, from a plain file and from its scrambled twin,
// beside libpng's own decode of the same file. Each load reads the file, decodes it to RGBA8888 and
// (for the cache) copies the pixels into the texture; the cache is emptied after every load.

#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "XorData.h"
#include "platform/linux/CCFileUtilsIOS.h"
#include "textures/CCTextureCache.h"

namespace {

namespace fs = std::filesystem;
using cocos2d::CCTextureCache;

const int kSide = 1024;

// Smooth gradients with some noise, closer to game art than a flat or random image.
std::vector<unsigned char> makePixels() {
    std::mt19937 rng(7);
    std::vector<unsigned char> rgba;
    rgba.reserve(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const unsigned noise = rng() % 8;
            rgba.push_back(static_cast<unsigned char>(x / 4 + noise));
            rgba.push_back(static_cast<unsigned char>(y / 4 + noise));
            rgba.push_back(static_cast<unsigned char>((x + y) / 8));
            rgba.push_back(static_cast<unsigned char>(x < 64 ? x * 4 : 255));
        }
    }
    return rgba;
}

std::string encodePng(const std::vector<unsigned char>& rgba) {
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string png(size, '\0');
    png_image_write_to_memory(&image, &png[0], &size, 0, rgba.data(), 0, nullptr);
    png.resize(size);
    return png;
}

// A bundle with res/plain.png and res/scrambled.pngzelvo (no plain twin), set up once.
class Bundle {
public:
    Bundle() {
        std::string folder = (fs::temp_directory_path() / "texture-bench-XXXXXX").string();
        if (!mkdtemp(&folder[0])) {
            abort();
        }
        root_ = folder + "/";
        fs::create_directories(root_ + "res");
        std::string png = encodePng(makePixels());
        std::ofstream(root_ + "res/plain.png", std::ios::binary) << png;
        xorData(&png[0], "Mb7QwErTy2UiOp9AsLfGh3Jk", static_cast<int>(png.size()), 24);
        std::ofstream(root_ + "res/scrambled.pngzelvo", std::ios::binary) << png;
        auto* utils = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
        utils->setBundleRoot(root_);
    }
    ~Bundle() { fs::remove_all(root_); }

    std::string plainPath() const { return root_ + "res/plain.png"; }

private:
    std::string root_;
};

Bundle& bundle() {
    static Bundle instance;
    return instance;
}

void loadThroughCache(benchmark::State& state, const char* name) {
    bundle();
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    for (auto _ : state) {
        if (!cache->addImage(name)) {
            state.SkipWithError("the image did not load");
            break;
        }
        cache->removeAllTextures();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void BM_LibpngDecode(benchmark::State& state) {
    const std::string path = bundle().plainPath();
    for (auto _ : state) {
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError("libpng did not read the file");
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_TextureCachePlain(benchmark::State& state) {
    loadThroughCache(state, "res/plain.png");
}
BENCHMARK(BM_TextureCachePlain)->Unit(benchmark::kMillisecond);

void BM_TextureCacheScrambled(benchmark::State& state) {
    loadThroughCache(state, "res/scrambled.png");
}
BENCHMARK(BM_TextureCacheScrambled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
