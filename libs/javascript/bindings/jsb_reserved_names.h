#ifndef JSB_RESERVED_NAMES_H
#define JSB_RESERVED_NAMES_H

// Registration callbacks whose engine features this shell does not provide (scene files, WebSocket,
// physics, OpenGL calls). Each defines only the names scripts test for, as empty plain objects.

#include <jsapi.h>

// "cc._Reader"; needs the "cc" object of registerDefaultClasses.
void register_CCBuilderReader(JSContext* cx, JS::HandleObject global);
// "WebSocket"
void register_jsb_websocket(JSContext* cx, JS::HandleObject global);
// "cp"
void jsb_register_chipmunk(JSContext* cx, JS::HandleObject global);
// "gl"
void JSB_register_opengl(JSContext* cx, JS::HandleObject global);

#endif
