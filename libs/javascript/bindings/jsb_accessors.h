#ifndef JSB_ACCESSORS_H
#define JSB_ACCESSORS_H

// Getters and setters of engine objects: one template each, so that a property is one table row naming a
// read or write function rather than a native of its own.

#include <jsapi.h>

#include "cocoa/CCGeometry.h"
#include "jsb_frame.h"

// A point given as one {x, y} or as x and y.
bool jsb_point_arguments(JSContext* cx, const JS::CallArgs& args, cocos2d::CCPoint* point);
// A size given as one {width, height} or as width and height.
bool jsb_size_arguments(JSContext* cx, const JS::CallArgs& args, cocos2d::CCSize* size);

// The script language's truth of any value; never fails.
bool jsval_to_boolean(JSContext* cx, JS::HandleValue v, bool* out);

// Exactly one argument, converted.
template <class V, bool (*convert)(JSContext*, JS::HandleValue, V*)>
bool jsb_one_argument(JSContext* cx, const JS::CallArgs& args, V* out) {
    JSB_CHECK_ARGC(cx, args.length(), 1);
    JSB_CHECK_CONVERSIONS(cx, convert(cx, args[0], out));
    return true;
}

// A value of the object turned into a script value.
template <class T, JS::Value (*read)(JSContext*, T*)>
bool jsb_getter(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* native = jsb_get_native<T>(cx, args.thisv());
    if (!native) {
        return false;
    }
    args.rval().set(read(cx, native));
    return true;
}

// A call with no arguments and no result of its own.
template <class T, void (*run)(T*)>
bool jsb_call(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* native = jsb_get_native<T>(cx, args.thisv());
    if (!native) {
        return false;
    }
    run(native);
    args.rval().setUndefined();
    return true;
}

// The arguments checked and converted first, then the object looked up and written (or given the value
// to act on); gives undefined.
template <class T, class V, bool (*readArguments)(JSContext*, const JS::CallArgs&, V*),
          void (*write)(T*, const V&)>
bool jsb_setter(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    V value{};
    if (!readArguments(cx, args, &value)) {
        return false;
    }
    T* native = jsb_get_native<T>(cx, args.thisv());
    if (!native) {
        return false;
    }
    write(native, value);
    args.rval().setUndefined();
    return true;
}

#endif
