#ifndef CC_SCRIPT_SUPPORT_H
#define CC_SCRIPT_SUPPORT_H

namespace cocos2d {

class CCObject;

enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua,
    kScriptTypeJavascript,
};

// What the engine asks of an installed script engine.
class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}
    virtual ccScriptType getScriptType() { return kScriptTypeNone; }
    // An object with a script proxy is being destroyed: the proxy must go.
    virtual void removeScriptObjectByCCObject(CCObject* object) = 0;
};

// Holds the installed script engine; owns it.
class CCScriptEngineManager {
public:
    static CCScriptEngineManager* sharedManager();

    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    // Deletes the engine installed before, unless it is the same one.
    void setScriptEngine(CCScriptEngineProtocol* engine);
    void removeScriptEngine();

private:
    CCScriptEngineProtocol* m_pScriptEngine = nullptr;
};

}  // namespace cocos2d

#endif
