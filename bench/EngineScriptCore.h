#ifndef ZELVO_BENCH_ENGINE_SCRIPT_CORE_H
#define ZELVO_BENCH_ENGINE_SCRIPT_CORE_H

#include "ScriptingCore.h"

// The process's script core with the engine's registrations, installed as the engine's script engine (so
// dying natives drop their proxies), and the director on the view.
ScriptingCore* engineScriptCore();

#endif
