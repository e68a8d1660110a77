#ifndef ZELVO_ZSCRIPTBRIDGE_H
#define ZELVO_ZSCRIPTBRIDGE_H

#include <functional>
#include <string>
#include <vector>

// The services reach the scripts only through this bridge, so that none of them knows the script engine.
// The script API puts the script engine behind it when it registers; until then script texts and calls
// are dropped. Main thread only.
class ZScriptBridge {
public:
    // A text argument of a script function call, with the way it becomes a script string. Either way the
    // text ends at its first NUL.
    struct Argument {
        enum Encoding {
            kBytes,  // one character per byte, codes 0 to 255; an empty text gives ""
            kUtf8,   // decoded as UTF-8; an empty text gives null
        };
        std::string text;
        Encoding encoding;
    };
    typedef std::function<void(const char* text)> Evaluator;
    typedef std::function<void(const char* name, const std::vector<Argument>& arguments)> FunctionCaller;

    static void setEvaluator(Evaluator evaluator);
    static void setFunctionCaller(FunctionCaller caller);
    // Evaluates a fixed script text in the script engine's global object.
    static void evalString(const char* text);
    // Calls the function that the global object holds under `name` at the moment of the call. A missing
    // function or one that throws is the script engine's matter: the service goes on.
    static void callFunction(const char* name, const std::vector<Argument>& arguments);

private:
    ZScriptBridge() = delete;
};

#endif
