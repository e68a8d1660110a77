#ifndef ZELVO_ZSCRIPTBRIDGE_H
#define ZELVO_ZSCRIPTBRIDGE_H

#include <functional>

// The services reach the scripts only through this bridge, so that none of them knows the script engine.
// The script API puts the script engine behind it when it registers; until then script texts are dropped.
// Main thread only.
class ZScriptBridge {
public:
    typedef std::function<void(const char* text)> Evaluator;

    static void setEvaluator(Evaluator evaluator);
    // Evaluates a fixed script text in the script engine's global object.
    static void evalString(const char* text);

private:
    ZScriptBridge() = delete;
};

#endif
