#include "script/ScriptApi.h"

#include "ScriptingCore.h"
#include "ZScriptBridge.h"
#include "jsb_frame.h"
#include "script/jsb_socket.h"
#include "script/jsb_sqlite.h"

void jsb_register_socket(JSContext* cx, JS::HandleObject global) {
    // An object whose Part has not landed yet has no functions.
    const struct {
        const char* name;
        JSBFunctionList functions;
    } kObjects[] = {
        {"socket", jsb_socket_functions()}, {"http", {}},  {"sqlite", jsb_sqlite_functions()},
        {"file", {}},                       {"util", {}},  {"stats", {}},
        {"ZPackageLoader", {}},
    };
    for (const auto& object : kObjects) {
        jsb_define_object(cx, global, object.name, object.functions.functions, object.functions.count);
    }
    // The services answer the scripts through the bridge, on this core.
    ZScriptBridge::setEvaluator([](const char* text) { ScriptingCore::getInstance()->evalString(text); });
}
