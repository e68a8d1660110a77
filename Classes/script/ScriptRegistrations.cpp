#include "script/ScriptRegistrations.h"

#include "jsb_registrations.h"
#include "script/ScriptApi.h"

void addScriptRegistrations(ScriptingCore* core) {
    jsb_add_engine_registrations(core);
    core->addRegisterCallback(jsb_register_socket);
}
