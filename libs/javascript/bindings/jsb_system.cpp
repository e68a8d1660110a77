#include "jsb_system.h"

#include <string>

#include <js/PropertyAndElement.h>
#include <js/String.h>

#include "LocalStorage.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"

namespace {

// Stored texts come back exactly, an empty one included (std_string_to_jsval would make it null).
bool textResult(JSContext* cx, const std::string& text, JS::MutableHandleValue result) {
    JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
    if (!str) {
        return false;
    }
    result.setString(str);
    return true;
}

bool JSB_localStorageGetItem(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* key = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &key));
    std::string value;
    std::string error;
    bool found = false;
    JSB_PRECONDITION2(localStorageGetItem(key, &value, &found, &error), cx, error.c_str());
    if (!found) {
        args.rval().setNull();
        return true;
    }
    return textResult(cx, value, args.rval());
}

bool JSB_localStorageSetItem(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* key = nullptr;
    const char* value = nullptr;
    bool ok = jsval_to_charptr(cx, args[0], &key);
    ok &= jsval_to_charptr(cx, args[1], &value);
    JSB_CHECK_CONVERSIONS(cx, ok);
    std::string error;
    JSB_PRECONDITION2(localStorageSetItem(key, value, &error), cx, error.c_str());
    args.rval().setUndefined();
    return true;
}

bool JSB_localStorageRemoveItem(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* key = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &key));
    std::string error;
    JSB_PRECONDITION2(localStorageRemoveItem(key, &error), cx, error.c_str());
    args.rval().setUndefined();
    return true;
}

bool JSB_localStorageClear(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string error;
    JSB_PRECONDITION2(localStorageClear(&error), cx, error.c_str());
    args.rval().setUndefined();
    return true;
}

}  // namespace

void jsb_register_system(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction localStorage[] = {
        {"getItem", JSB_localStorageGetItem, 1, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT},
        {"setItem", JSB_localStorageSetItem, 2, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT},
        {"removeItem", JSB_localStorageRemoveItem, 1, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT},
        {"clear", JSB_localStorageClear, 0, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT},
    };
    jsb_define_object(cx, global, "sys", nullptr, 0);
    JS::RootedValue sys(cx);
    if (JS_GetProperty(cx, global, "sys", &sys) && sys.isObject()) {
        JS::RootedObject sysObject(cx, &sys.toObject());
        jsb_define_object(cx, sysObject, "localStorage", localStorage);
    }
}
