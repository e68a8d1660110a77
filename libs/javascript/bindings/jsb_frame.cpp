#include "jsb_frame.h"

#include <js/PropertyAndElement.h>

#include "js_manual_conversions.h"
#include "platform/CCCommon.h"

void jsb_fail(JSContext* cx, const char* file, int line, const char* function, const char* message) {
    cocos2d::CCLog("jsb: ERROR: File %s: Line: %d, Function: %s", file, line, function);
    cocos2d::CCLog("%s", message);
    if (!JS_IsExceptionPending(cx)) {
        JS_ReportError(cx, message);
    }
}

bool jsb_forward_text(JSContext* cx, unsigned argc, JS::Value* vp, const char* file, int line,
                      const char* function, void (*forward)(const char*), JS::Value result) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 1) {
        jsb_fail(cx, file, line, function, "Invalid number of arguments");
        return false;
    }
    const char* text = nullptr;
    if (!jsval_to_charptr(cx, args[0], &text)) {
        jsb_fail(cx, file, line, function, "Error processing arguments");
        return false;
    }
    forward(text);
    args.rval().set(result);
    return true;
}

void jsb_define_object(JSContext* cx, JS::HandleObject global, const char* name, const JSBFunction* functions,
                       size_t count) {
    JS::RootedObject obj(cx, JS_NewObject(cx, nullptr, nullptr, nullptr));
    JS::RootedValue value(cx, JS::ObjectOrNullValue(obj));
    JS_SetProperty(cx, global, name, value);
    if (!obj) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        JS_DefineFunction(cx, obj, functions[i].name, functions[i].native, functions[i].length,
                          functions[i].attrs);
    }
}
