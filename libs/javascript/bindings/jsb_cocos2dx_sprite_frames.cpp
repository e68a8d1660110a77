// cc.SpriteFrame and cc.SpriteFrameCache: the scripts fill the engine's sprite-frame cache from sprite
// sheets and read its frames.

#include "js_manual_conversions.h"
#include "jsb_accessors.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace cocos2d;

namespace {

const JSClass kSpriteFrameClass = {"SpriteFrame", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                   nullptr};
const JSClass kSpriteFrameCacheClass = {
    "SpriteFrameCache", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

JS::Value rect(JSContext* cx, CCSpriteFrame* frame) {
    return ccrect_to_jsval(cx, frame->getRect());
}
JS::Value rotated(JSContext*, CCSpriteFrame* frame) {
    return JS::BooleanValue(frame->isRotated());
}
JS::Value offset(JSContext* cx, CCSpriteFrame* frame) {
    return ccpoint_to_jsval(cx, frame->getOffset());
}
JS::Value originalSize(JSContext* cx, CCSpriteFrame* frame) {
    return ccsize_to_jsval(cx, frame->getOriginalSize());
}

bool js_cocos2dx_CCSpriteFrameCache_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgsFromVp(argc, vp).rval().set(
        jsb_proxy_value(cx, CCSpriteFrameCache::sharedSpriteFrameCache()));
    return true;
}

// addSpriteFrames(plist, textureFileName = the one the list names)
bool js_cocos2dx_CCSpriteFrameCache_addSpriteFrames(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* plist = nullptr;
    const char* texture = nullptr;
    bool ok = jsval_to_charptr(cx, args[0], &plist);
    ok &= argc < 2 || jsval_to_charptr(cx, args[1], &texture);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCSpriteFrameCache* cache = jsb_get_native<CCSpriteFrameCache>(cx, args.thisv());
    if (!cache) {
        return false;
    }
    cache->addSpriteFramesWithFile(plist, texture);
    args.rval().setUndefined();
    return true;
}

// getSpriteFrame(name): the frame, or null.
bool js_cocos2dx_CCSpriteFrameCache_getSpriteFrame(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    CCSpriteFrameCache* cache = jsb_get_native<CCSpriteFrameCache>(cx, args.thisv());
    if (!cache) {
        return false;
    }
    args.rval().set(jsb_proxy_value(cx, cache->spriteFrameByName(name)));
    return true;
}

void removeSpriteFrames(CCSpriteFrameCache* cache) {
    cache->removeSpriteFrames();
}

const JSFunctionSpec kSpriteFrameMethods[] = {
    JS_FN("getRect", (jsb_getter<CCSpriteFrame, rect>), 0, JSB_METHOD_ATTRS),
    JS_FN("isRotated", (jsb_getter<CCSpriteFrame, rotated>), 0, JSB_METHOD_ATTRS),
    JS_FN("getOffset", (jsb_getter<CCSpriteFrame, offset>), 0, JSB_METHOD_ATTRS),
    JS_FN("getOriginalSize", (jsb_getter<CCSpriteFrame, originalSize>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kSpriteFrameCacheMethods[] = {
    JS_FN("addSpriteFrames", js_cocos2dx_CCSpriteFrameCache_addSpriteFrames, 1, JSB_METHOD_ATTRS),
    JS_FN("getSpriteFrame", js_cocos2dx_CCSpriteFrameCache_getSpriteFrame, 1, JSB_METHOD_ATTRS),
    JS_FN("removeSpriteFrames", (jsb_call<CCSpriteFrameCache, removeSpriteFrames>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kSpriteFrameCacheStatics[] = {
    JS_FN("getInstance", js_cocos2dx_CCSpriteFrameCache_getInstance, 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void jsb_register_sprite_frames(JSContext* cx, JS::HandleObject cc) {
    jsb_define_class(cx, cc, nullptr,
                     {&kSpriteFrameClass, &typeid(CCSpriteFrame), nullptr, 0, kSpriteFrameMethods, nullptr});
    jsb_define_class(cx, cc, nullptr,
                     {&kSpriteFrameCacheClass, &typeid(CCSpriteFrameCache), nullptr, 0,
                      kSpriteFrameCacheMethods, kSpriteFrameCacheStatics});
}
