#include "jsb_file.h"

#include <climits>
#include <memory>
#include <string>

#include "XorData.h"
#include "base_nodes/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "md5.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;

namespace {

// The script object of a node that holds one reference for the script. When the bindings make none,
// nothing would ever give that reference up, so the node goes at once and the script gets null.
template <class T>
JS::Value scriptOwned(JSContext* cx, T* node) {
    JS::Value value = jsb_proxy_value(cx, node);
    if (value.isNull()) {
        node->release();
    }
    return value;
}

JS::Value emptyNode(JSContext* cx) {
    CCNode* node = new CCNode();
    node->init();
    return scriptOwned(cx, node);
}

// A sprite of the scrambled image file at `path`, its texture cached under `key`; an empty node when the
// file cannot be read.
JS::Value scrambledSprite(JSContext* cx, const char* path, const char* key) {
    unsigned long length = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &length));
    if (!data) {
        return emptyNode(cx);
    }
    CCImage image;
    // Beyond the decoder's reach, a file counts as one that does not decode: an empty image.
    if (length <= INT_MAX) {
        char* bytes = reinterpret_cast<char*>(data.get());
        xorData(bytes, ZipUtils::kSpriteKey, static_cast<int>(length), ZipUtils::kSpriteKeyLength);
        // The format is left open: the decoder tells PNG, JPEG and WebP apart by their bytes.
        image.initWithImageData(bytes, static_cast<int>(length), CCImage::kFmtUnKnown, 0, 0, 8);
    }
    data.reset();
    CCSprite* sprite = new CCSprite();
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addUIImage(&image, key);
    if (!texture || !sprite->initWithTexture(texture)) {
        sprite->init();
    }
    return scriptOwned(cx, sprite);
}

}  // namespace

bool JSB_fileGetData(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* path = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &path));
    unsigned long length = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &length));
    const char* text = data ? reinterpret_cast<const char*>(data.get()) : "";
    return jsb_set_utf8_result(cx, text, data ? length : 0, args.rval());
}

bool JSB_fileCreateSprite(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* path = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &path));
    args.rval().set(scrambledSprite(cx, path, path));
    return true;
}

bool JSB_fileCreateSpriteMd5(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    const char* folder = "";
    bool ok = jsval_to_charptr(cx, args.get(0), &name);
    ok &= argc != 2 || jsval_to_charptr(cx, args[1], &folder);
    JSB_CHECK_CONVERSIONS(cx, ok);
    const std::string path = std::string(folder) + md5(name) + ".avatar";
    args.rval().set(scrambledSprite(cx, path.c_str(), name));
    return true;
}

bool JSB_fileSpriteWithSpriteFrameName(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    CCSprite* sprite = CCSprite::createWithSpriteFrameName(name);
    args.rval().set(sprite ? jsb_proxy_value(cx, sprite) : emptyNode(cx));
    return true;
}

JSBFunctionList jsb_file_functions() {
    static const JSBFunction kFunctions[] = {
        {"getData", JSB_fileGetData, 1, 7},
        {"createSprite", JSB_fileCreateSprite, 1, 7},
        {"createSpriteMd5", JSB_fileCreateSpriteMd5, 1, 7},
        {"spriteWithSpriteFrameName", JSB_fileSpriteWithSpriteFrameName, 1, 7},
    };
    return jsb_function_list(kFunctions);
}
