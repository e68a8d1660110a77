#include "jsb_stats.h"

#include "ZStats.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"

bool JSB_logTimedEventBegin(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return JSB_FORWARD_TEXT(cx, argc, vp, ZStats::logTimedEventBegin, JS::UndefinedValue());
}

bool JSB_logError(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* errorId = nullptr;
    const char* message = nullptr;
    bool ok = jsval_to_charptr(cx, args[0], &errorId);
    ok &= jsval_to_charptr(cx, args[1], &message);
    JSB_CHECK_CONVERSIONS(cx, ok);
    ZStats::logError(errorId, message);
    args.rval().setUndefined();
    return true;
}

bool JSB_logEvent(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return JSB_FORWARD_TEXT(cx, argc, vp, ZStats::logEvent, JS::UndefinedValue());
}

bool JSB_logTimedEventEnd(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return JSB_FORWARD_TEXT(cx, argc, vp, ZStats::logTimedEventEnd, JS::UndefinedValue());
}

JSBFunctionList jsb_stats_functions() {
    static const JSBFunction kFunctions[] = {
        {"logTimedEventBegin", JSB_logTimedEventBegin, 1, 5},
        {"logError", JSB_logError, 2, 5},
        {"logEvent", JSB_logEvent, 1, 5},
        {"logTimedEventEnd", JSB_logTimedEventEnd, 1, 5},
    };
    return jsb_function_list(kFunctions);
}
