#ifndef JSAPI_COMPAT_H
#define JSAPI_COMPAT_H

// The classic JSAPI names the natives are written with, mapped onto SpiderMonkey 102.

#include <cstddef>

#include <jsapi.h>
#include <js/ErrorReport.h>

typedef JS::Value jsval;

#define JSVAL_NULL JS::NullValue()
#define JSVAL_VOID JS::UndefinedValue()

// The message is text, never a format: database and file texts may hold "%".
inline void JS_ReportError(JSContext* cx, const char* message) {
    JS_ReportErrorUTF8(cx, "%s", message);
}

// A plain object with Object.prototype, as the classic call with no class, prototype or parent gave.
inline JSObject* JS_NewObject(JSContext* cx, std::nullptr_t, std::nullptr_t, std::nullptr_t) {
    return JS_NewPlainObject(cx);
}

#endif
