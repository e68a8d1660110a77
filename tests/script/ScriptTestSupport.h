#ifndef SCRIPT_TEST_SUPPORT_H
#define SCRIPT_TEST_SUPPORT_H

#include <string>

#include "ScriptingCore.h"

// The test process's one script core: the engine's registration callbacks, started,
// installed as the engine's script engine (so dying natives drop their proxies), with a bundle and a
// writable folder of its own under a temporary folder that goes at exit.
ScriptingCore* testCore();

// Appends the callback unless it is already registered, then resets so that it has run.
void useCallback(sc_register_sth callback);

// The temporary folder: "bundle/" and "Documents/" lie in it.
const std::string& testFolder();

// The completion value of the code as a UTF-8 string, or "<failed>" when the evaluation failed.
std::string evalToString(const char* code);

// Evaluates the expression: "ok:" and its value, or "threw:" and the exception's message (or value).
std::string outcome(const std::string& expression);

// Drives the director on the run loop's fast clock, for tests that run scenes: the director gets a view,
// and goes back to no scene, an empty pool and the real clock when the object goes.
class DirectorFrames {
public:
    DirectorFrames();
    ~DirectorFrames();
    // One frame after the clock has moved by `seconds`.
    void frame(double seconds = 1.0 / 60);
    void frames(int count, double seconds = 1.0 / 60);
};

// How many times the output went through the error path (a "jsb: ERROR: File ..." line, then the message).
int errorLineCount(const std::string& output);

#endif
