#include "ZScriptBridge.h"

namespace {

// Never destroyed: services may still post texts while static destructors run.
ZScriptBridge::Evaluator& evaluator() {
    static auto* instance = new ZScriptBridge::Evaluator();
    return *instance;
}

ZScriptBridge::FunctionCaller& functionCaller() {
    static auto* instance = new ZScriptBridge::FunctionCaller();
    return *instance;
}

}  // namespace

void ZScriptBridge::setEvaluator(Evaluator evaluator_) {
    evaluator() = std::move(evaluator_);
}

void ZScriptBridge::setFunctionCaller(FunctionCaller caller) {
    functionCaller() = std::move(caller);
}

void ZScriptBridge::evalString(const char* text) {
    if (evaluator())
        evaluator()(text);
}

void ZScriptBridge::callFunction(const char* name, const std::vector<Argument>& arguments) {
    if (functionCaller())
        functionCaller()(name, arguments);
}
