// cc.FileUtils: the engine's file utility is no reference-counted object, so its script object is one
// plain object per context that getInstance keeps, and its natives ask the one engine instance.

#include <string>
#include <vector>

#include <jsfriendapi.h>
#include <js/PropertyAndElement.h>

#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"
#include "platform/CCFileUtils.h"

using cocos2d::CCFileUtils;

namespace {

const size_t kInstanceSlot = 0;

bool js_cocos2dx_CCFileUtils_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().set(js::GetFunctionNativeReserved(&args.callee(), kInstanceSlot));
    return true;
}

bool js_cocos2dx_CCFileUtils_isFileExist(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* path = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &path));
    args.rval().setBoolean(CCFileUtils::sharedFileUtils()->isFileExist(path));
    return true;
}

bool js_cocos2dx_CCFileUtils_fullPathForFilename(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    args.rval().set(std_string_to_jsval(cx, CCFileUtils::sharedFileUtils()->fullPathForFilename(name)));
    return true;
}

bool js_cocos2dx_CCFileUtils_getWritablePath(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().set(std_string_to_jsval(cx, CCFileUtils::sharedFileUtils()->getWritablePath()));
    return true;
}

bool js_cocos2dx_CCFileUtils_getSearchPaths(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().set(std_vector_string_to_jsval(cx, CCFileUtils::sharedFileUtils()->getSearchPaths()));
    return true;
}

bool js_cocos2dx_CCFileUtils_setSearchPaths(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<std::string> paths;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_std_vector_string(cx, args[0], &paths));
    CCFileUtils::sharedFileUtils()->setSearchPaths(paths);
    args.rval().setUndefined();
    return true;
}

const JSFunctionSpec kFileUtilsMethods[] = {
    JS_FN("isFileExist", js_cocos2dx_CCFileUtils_isFileExist, 1, JSB_METHOD_ATTRS),
    JS_FN("fullPathForFilename", js_cocos2dx_CCFileUtils_fullPathForFilename, 1, JSB_METHOD_ATTRS),
    JS_FN("getWritablePath", js_cocos2dx_CCFileUtils_getWritablePath, 0, JSB_METHOD_ATTRS),
    JS_FN("getSearchPaths", js_cocos2dx_CCFileUtils_getSearchPaths, 0, JSB_METHOD_ATTRS),
    JS_FN("setSearchPaths", js_cocos2dx_CCFileUtils_setSearchPaths, 1, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void jsb_register_file_utils(JSContext* cx, JS::HandleObject cc) {
    JS::RootedObject classObject(cx, JS_NewPlainObject(cx));
    JS::RootedObject instance(cx, JS_NewPlainObject(cx));
    if (!classObject || !instance || !JS_DefineFunctions(cx, instance, kFileUtilsMethods)) {
        return;
    }
    JSFunction* getInstance = js::DefineFunctionWithReserved(
        cx, classObject, "getInstance", js_cocos2dx_CCFileUtils_getInstance, 0, JSB_METHOD_ATTRS);
    if (!getInstance) {
        return;
    }
    js::SetFunctionNativeReserved(JS_GetFunctionObject(getInstance), kInstanceSlot,
                                  JS::ObjectValue(*instance));
    JS_DefineProperty(cx, cc, "FileUtils", classObject, JSPROP_ENUMERATE);
}
