#include "jsb_reserved_names.h"

#include <js/PropertyAndElement.h>

#include "jsb_frame.h"

void register_CCBuilderReader(JSContext* cx, JS::HandleObject global) {
    JS::RootedValue cc(cx);
    if (!JS_GetProperty(cx, global, "cc", &cc) || !cc.isObject()) {
        return;
    }
    JS::RootedObject ns(cx, &cc.toObject());
    jsb_define_object(cx, ns, "_Reader", nullptr, 0);
}

void register_jsb_websocket(JSContext* cx, JS::HandleObject global) {
    jsb_define_object(cx, global, "WebSocket", nullptr, 0);
}

void jsb_register_chipmunk(JSContext* cx, JS::HandleObject global) {
    jsb_define_object(cx, global, "cp", nullptr, 0);
}

void JSB_register_opengl(JSContext* cx, JS::HandleObject global) {
    jsb_define_object(cx, global, "gl", nullptr, 0);
}
