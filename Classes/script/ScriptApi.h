#ifndef SCRIPT_API_H
#define SCRIPT_API_H

#include <jsapi.h>

// The system's own script API: the plain objects socket, http, sqlite, file, util, stats and
// ZPackageLoader, set in this order on the global object as ordinary properties. They are made anew on
// every run, so whatever a script stored on them is gone after a reset. Each object's natives join it
// with that object's service.
void jsb_register_socket(JSContext* cx, JS::HandleObject global);

#endif
