#include "ZScriptBridge.h"

namespace {

ZScriptBridge::Evaluator& evaluator() {
    // Never destroyed: services may still post texts while static destructors run.
    static auto* instance = new ZScriptBridge::Evaluator();
    return *instance;
}

}  // namespace

void ZScriptBridge::setEvaluator(Evaluator evaluator_) { evaluator() = std::move(evaluator_); }

void ZScriptBridge::evalString(const char* text) {
    if (evaluator()) evaluator()(text);
}
