#ifndef SCRIPT_TEST_SUPPORT_H
#define SCRIPT_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "DirectorFrames.h"

#include "ScriptingCore.h"

// The test process's one script core: the engine's registration callbacks, started,
// installed as the engine's script engine (so dying natives drop their proxies), with a bundle and a
// writable folder of its own under a temporary folder that goes at exit.
ScriptingCore* testCore();

// Appends the callback unless it is already registered, then resets so that it has run.
void useCallback(sc_register_sth callback);

// The temporary folder: "bundle/" and "Documents/" lie in it.
const std::string& testFolder();

// The completion value of the code as a UTF-8 string, or "<failed>" when the evaluation failed. Runs on the
// core as it is when a suite has started it itself, else on testCore().
std::string evalToString(const char* code);

// Evaluates the expression: "ok:" and its value, or "threw:" and the exception's message (or value).
std::string outcome(const std::string& expression);

// How many times the output went through the error path (a "jsb: ERROR: File ..." line, then the message).
int errorLineCount(const std::string& output);

// The native "hit(text)" of a test's recording object: appends the text to probeHits(), a native list
// that outlives every reset and reload of the script engine.
bool probeHit(JSContext* cx, unsigned argc, JS::Value* vp);
std::vector<std::string>& probeHits();

#endif
