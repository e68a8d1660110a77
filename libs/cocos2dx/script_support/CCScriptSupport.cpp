#include "script_support/CCScriptSupport.h"

namespace cocos2d {

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    // Never destroyed: objects destroyed during static destruction still ask it.
    static CCScriptEngineManager* manager = new CCScriptEngineManager();
    return manager;
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* engine) {
    if (engine == m_pScriptEngine) return;
    removeScriptEngine();
    m_pScriptEngine = engine;
}

void CCScriptEngineManager::removeScriptEngine() {
    delete m_pScriptEngine;
    m_pScriptEngine = nullptr;
}

}  // namespace cocos2d
