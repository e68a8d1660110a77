#include "jsb_accessors.h"

#include <js/Conversions.h>

#include "js_manual_conversions.h"

using cocos2d::CCPoint;
using cocos2d::CCSize;

bool jsb_point_arguments(JSContext* cx, const JS::CallArgs& args, CCPoint* point) {
    JSB_CHECK_ARGC_RANGE(cx, args.length(), 1, 2);
    if (args.length() == 1) {
        JSB_CHECK_CONVERSIONS(cx, jsval_to_ccpoint(cx, args[0], point));
        return true;
    }
    bool ok = jsval_to_float(cx, args[0], &point->x);
    ok &= jsval_to_float(cx, args[1], &point->y);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return true;
}

bool jsb_size_arguments(JSContext* cx, const JS::CallArgs& args, CCSize* size) {
    JSB_CHECK_ARGC_RANGE(cx, args.length(), 1, 2);
    if (args.length() == 1) {
        JSB_CHECK_CONVERSIONS(cx, jsval_to_ccsize(cx, args[0], size));
        return true;
    }
    bool ok = jsval_to_float(cx, args[0], &size->width);
    ok &= jsval_to_float(cx, args[1], &size->height);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return true;
}

bool jsval_to_boolean(JSContext*, JS::HandleValue v, bool* out) {
    *out = JS::ToBoolean(v);
    return true;
}
