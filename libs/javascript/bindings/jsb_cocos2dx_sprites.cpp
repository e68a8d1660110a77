// cc.Sprite and cc.LabelTTF, whose prototypes inherit cc.Node's.

#include <cstring>

#include <js/String.h>

#include "js_manual_conversions.h"
#include "jsb_accessors.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSprite.h"

using namespace cocos2d;

namespace {

const JSClass kSpriteClass = {"Sprite", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kLabelTTFClass = {"LabelTTF", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                nullptr};

// create(file): null when the texture cache cannot load the file.
bool js_cocos2dx_CCSprite_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* file = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &file));
    return jsb_return_created(cx, args, CCSprite::create(file));
}

// The rectangle of the texture that the sprite shows.
JS::Value textureRect(JSContext* cx, CCSprite* sprite) {
    return ccrect_to_jsval(cx, sprite->getTextureRect());
}
JS::Value textureRectRotated(JSContext*, CCSprite* sprite) {
    return JS::BooleanValue(sprite->isTextureRectRotated());
}

const JSFunctionSpec kSpriteMethods[] = {
    JS_FN("getTextureRect", (jsb_getter<CCSprite, textureRect>), 0, JSB_METHOD_ATTRS),
    JS_FN("isTextureRectRotated", (jsb_getter<CCSprite, textureRectRotated>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

// create(text, fontName, fontSize)
bool js_cocos2dx_CCLabelTTF_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 3);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    const char* fontName = nullptr;
    float fontSize = 0;
    bool ok = jsval_to_charptr(cx, args[0], &text);
    ok &= jsval_to_charptr(cx, args[1], &fontName);
    ok &= jsval_to_float(cx, args[2], &fontSize);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return jsb_return_created(cx, args, CCLabelTTF::create(text, fontName, fontSize));
}

bool js_cocos2dx_CCLabelTTF_setString(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &text));
    CCLabelTTF* label = jsb_get_native<CCLabelTTF>(cx, args.thisv());
    if (!label) {
        return false;
    }
    label->setString(text);
    args.rval().setUndefined();
    return true;
}

// The text as it was set, the empty one included.
bool js_cocos2dx_CCLabelTTF_getString(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCLabelTTF* label = jsb_get_native<CCLabelTTF>(cx, args.thisv());
    if (!label) {
        return false;
    }
    const char* text = label->getString();
    JSString* str = JS_NewStringCopyUTF8Z(cx, JS::ConstUTF8CharsZ(text, strlen(text)));
    if (!str) {
        return false;
    }
    args.rval().setString(str);
    return true;
}

const JSFunctionSpec kLabelTTFMethods[] = {
    JS_FN("setString", js_cocos2dx_CCLabelTTF_setString, 1, JSB_METHOD_ATTRS),
    JS_FN("getString", js_cocos2dx_CCLabelTTF_getString, 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void jsb_register_sprites(JSContext* cx, JS::HandleObject cc, JS::HandleObject nodePrototype) {
    JS::RootedObject sprite(cx, jsb_define_class(cx, cc, nodePrototype,
                                                 {&kSpriteClass, &typeid(CCSprite),
                                                  js_cocos2dx_CCSprite_create, 1, kSpriteMethods, nullptr}));
    if (!sprite) {
        return;
    }
    jsb_define_class(
        cx, cc, sprite,
        {&kLabelTTFClass, &typeid(CCLabelTTF), js_cocos2dx_CCLabelTTF_create, 3, kLabelTTFMethods, nullptr});
}
