#ifndef SCRIPT_REGISTRATIONS_H
#define SCRIPT_REGISTRATIONS_H

#include "ScriptingCore.h"

// Appends every registration callback that follows the core's own registerDefaultClasses, in the
// application's order: the engine's (jsb_add_engine_registrations), and last the system's own script API.
// Call once, before the core starts.
void addScriptRegistrations(ScriptingCore* core);

#endif
