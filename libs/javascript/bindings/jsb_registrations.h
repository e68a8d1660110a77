#ifndef JSB_REGISTRATIONS_H
#define JSB_REGISTRATIONS_H

#include "ScriptingCore.h"

// Appends the engine's registration callbacks that follow the core's own registerDefaultClasses, in the
// engine's order: classes, extensions, script extensions, manual extension bindings, scene-file reader,
// WebSocket, physics, system (localStorage), OpenGL, XMLHttpRequest.
void jsb_add_engine_registrations(ScriptingCore* core);

#endif
