#include "jsb_registrations.h"

#include "jsb_cocos2dx.h"
#include "jsb_cocos2dx_extension.h"
#include "jsb_reserved_names.h"
#include "jsb_script_extensions.h"
#include "jsb_system.h"
#include "XMLHTTPRequest.h"

void jsb_add_engine_registrations(ScriptingCore* core) {
    static const sc_register_sth kCallbacks[] = {
        register_all_cocos2dx,
        register_all_cocos2dx_extension,
        register_cocos2dx_js_extensions,
        register_all_cocos2dx_extension_manual,
        register_CCBuilderReader,
        register_jsb_websocket,
        jsb_register_chipmunk,
        jsb_register_system,
        JSB_register_opengl,
        MinXmlHttpRequest::_js_register,
    };
    for (sc_register_sth callback : kCallbacks) {
        core->addRegisterCallback(callback);
    }
}
