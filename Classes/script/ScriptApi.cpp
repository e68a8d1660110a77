#include "script/ScriptApi.h"

#include "jsb_frame.h"
#include "script/jsb_sqlite.h"

void jsb_register_socket(JSContext* cx, JS::HandleObject global) {
    static const char* const kObjects[] = {"socket", "http",  "sqlite",        "file",
                                           "util",   "stats", "ZPackageLoader"};
    for (const char* name : kObjects) {
        jsb_define_object(cx, global, name, nullptr, 0);
    }
    jsb_sqlite_define(cx, global);
}
