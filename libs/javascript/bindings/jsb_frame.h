#ifndef JSB_FRAME_H
#define JSB_FRAME_H

// The shape every script API native shares: the argument checks, the error path, the lookup of the
// native object behind a script object, and the definition of an object of natives on the global.

#include <cstddef>

#include <jsapi.h>

#include "jsapi_compat.h"
#include "jsb_proxy.h"

// Logs where the check failed and the message, then reports the message unless an exception is already
// pending, so that the script sees the first failure of a call.
void jsb_fail(JSContext* cx, const char* file, int line, const char* function, const char* message);

// Ends the calling native (or converter) with the error path when the condition does not hold.
#define JSB_PRECONDITION2(condition, cx, message)                        \
    do {                                                                 \
        if (!(condition)) {                                              \
            jsb_fail((cx), __FILE__, __LINE__, __FUNCTION__, (message)); \
            return false;                                                \
        }                                                                \
    } while (0)

// A native takes exactly its declared count: more fails as much as fewer.
#define JSB_CHECK_ARGC(cx, argc, expected) \
    JSB_PRECONDITION2((argc) == (expected), cx, "Invalid number of arguments")

inline bool jsb_argc_within(unsigned argc, unsigned fewest, unsigned most) {
    return argc >= fewest && argc <= most;
}

// For natives whose trailing arguments may be left out.
#define JSB_CHECK_ARGC_RANGE(cx, argc, fewest, most) \
    JSB_PRECONDITION2(jsb_argc_within((argc), (fewest), (most)), cx, "Invalid number of arguments")

#define JSB_CHECK_CONVERSIONS(cx, ok) JSB_PRECONDITION2(ok, cx, "Error processing arguments")

// The body of a native that takes exactly one argument, converts it to text and passes it to `forward`;
// its result is `result`. The error lines name the calling native and its place.
bool jsb_forward_text(JSContext* cx, unsigned argc, JS::Value* vp, const char* file, int line,
                      const char* function, void (*forward)(const char*), JS::Value result);
#define JSB_FORWARD_TEXT(cx, argc, vp, forward, result) \
    jsb_forward_text((cx), (argc), (vp), __FILE__, __LINE__, __FUNCTION__, (forward), (result))

// The native object behind a script value, or null after reporting "Invalid Native Object" (without log
// lines: the caller only returns false). A value that is not an object, has no proxy, has lost its native
// or stands for another kind of object all count as invalid.
template <class T>
T* jsb_get_native(JSContext* cx, JS::HandleValue value) {
    cocos2d::CCObject* object = value.isObject() ? jsb_get_native_object(&value.toObject()) : nullptr;
    T* native = dynamic_cast<T*>(object);
    if (!native) {
        JS_ReportError(cx, "Invalid Native Object");
    }
    return native;
}

// The script API numbers a native's attributes 7, 5 and 2; those are the engine's own flag values.
static_assert((JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT) == 7 &&
                  (JSPROP_ENUMERATE | JSPROP_PERMANENT) == 5 && JSPROP_READONLY == 2,
              "attribute numbers must match the engine's property flags");

struct JSBFunction {
    const char* name;
    JSNative native;
    unsigned length;  // the function's declared length
    unsigned attrs;   // 7, 5 or 2
};

// The functions of one script object, in definition order.
struct JSBFunctionList {
    const JSBFunction* functions;
    size_t count;
};

template <size_t N>
constexpr JSBFunctionList jsb_function_list(const JSBFunction (&functions)[N]) {
    return {functions, N};
}

// Makes a new plain object, sets it on the global under `name` (enumerable, writable, deletable; null
// when the object could not be made) and defines the functions on it in order. Results are not checked:
// a failure leaves a pending exception for the registration's caller to report.
void jsb_define_object(JSContext* cx, JS::HandleObject global, const char* name, const JSBFunction* functions,
                       size_t count);

template <size_t N>
void jsb_define_object(JSContext* cx, JS::HandleObject global, const char* name,
                       const JSBFunction (&functions)[N]) {
    jsb_define_object(cx, global, name, functions, N);
}

#endif
