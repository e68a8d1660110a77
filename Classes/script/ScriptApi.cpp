#include "script/ScriptApi.h"

#include "ScriptingCore.h"
#include "ZScriptBridge.h"
#include "jsb_frame.h"
#include "script/jsb_socket.h"
#include "script/jsb_sqlite.h"

void jsb_register_socket(JSContext* cx, JS::HandleObject global) {
    static const char* const kObjects[] = {"socket", "http",  "sqlite",        "file",
                                           "util",   "stats", "ZPackageLoader"};
    for (const char* name : kObjects) {
        jsb_define_object(cx, global, name, nullptr, 0);
    }
    jsb_socket_define(cx, global);
    jsb_sqlite_define(cx, global);
    // The services answer the scripts through the bridge, on this core.
    ZScriptBridge::setEvaluator([](const char* text) { ScriptingCore::getInstance()->evalString(text); });
}
