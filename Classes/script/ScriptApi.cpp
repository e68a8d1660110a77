#include "script/ScriptApi.h"

#include "ScriptingCore.h"
#include "ZScriptBridge.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "script/jsb_file.h"
#include "script/jsb_http.h"
#include "script/jsb_package_loader.h"
#include "script/jsb_socket.h"
#include "script/jsb_sqlite.h"
#include "script/jsb_stats.h"
#include "script/jsb_util.h"

namespace {

JS::Value argumentToJsval(JSContext* cx, const ZScriptBridge::Argument& argument) {
    return argument.encoding == ZScriptBridge::Argument::kBytes ? charptr_to_jsval(cx, argument.text.c_str())
                                                                : std_string_to_jsval(cx, argument.text);
}

// Looks the function up in the core's global object at the moment of the call, so that after a reset the
// new global's function answers. Its result and any exception stay in the script engine.
void callGlobalFunction(const char* name, const std::vector<ZScriptBridge::Argument>& arguments) {
    ScriptingCore* core = ScriptingCore::getInstance();
    JSContext* cx = core->getGlobalContext();
    if (!cx) {
        return;
    }
    JS::RootedObject global(cx, core->getGlobalObject());
    JS::RootedValueVector values(cx);
    for (const ZScriptBridge::Argument& argument : arguments) {
        if (!values.append(argumentToJsval(cx, argument))) {
            return;
        }
    }
    JS::RootedValue result(cx);
    if (!JS_CallFunctionName(cx, global, name, JS::HandleValueArray(values), &result)) {
        ScriptingCore::reportPendingException(cx);
    }
}

}  // namespace

void jsb_register_socket(JSContext* cx, JS::HandleObject global) {
    const struct {
        const char* name;
        JSBFunctionList functions;
    } kObjects[] = {
        {"socket", jsb_socket_functions()},
        {"http", jsb_http_functions()},
        {"sqlite", jsb_sqlite_functions()},
        {"file", jsb_file_functions()},
        {"util", jsb_util_functions()},
        {"stats", jsb_stats_functions()},
        {"ZPackageLoader", jsb_package_loader_functions()},
    };
    for (const auto& object : kObjects) {
        jsb_define_object(cx, global, object.name, object.functions.functions, object.functions.count);
    }
    // The services answer the scripts through the bridge, on this core.
    ZScriptBridge::setEvaluator([](const char* text) { ScriptingCore::getInstance()->evalString(text); });
    ZScriptBridge::setFunctionCaller(callGlobalFunction);
}
