#include "jsb_frame.h"

#include <js/PropertyAndElement.h>

#include "platform/CCCommon.h"

void jsb_fail(JSContext* cx, const char* file, int line, const char* function, const char* message) {
    cocos2d::CCLog("jsb: ERROR: File %s: Line: %d, Function: %s", file, line, function);
    cocos2d::CCLog("%s", message);
    if (!JS_IsExceptionPending(cx)) {
        JS_ReportError(cx, message);
    }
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
