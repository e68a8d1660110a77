#ifndef CC_SCRIPT_SUPPORT_H
#define CC_SCRIPT_SUPPORT_H

namespace cocos2d {

class CCAcceleration;
class CCCallFunc;
class CCLayer;
class CCMenuItem;
class CCNode;
class CCNotificationCenter;
class CCObject;
class CCSet;
class CCTouch;

enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua,
    kScriptTypeJavascript,
};

// What the engine asks of an installed script engine. The operations keep their slot order.
class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}
    virtual ccScriptType getScriptType() { return kScriptTypeNone; }
    // An object with a script proxy is being destroyed: the proxy must go.
    virtual void removeScriptObjectByCCObject(CCObject* object) = 0;
    // Handlers are numbered references into a script engine's own table; engines without one ignore them.
    virtual void removeScriptHandler(int handler) { (void)handler; }
    virtual int reallocateScriptHandler(int handler) {
        (void)handler;
        return -1;
    }
    // Restarts the script engine on a later frame; an engine that cannot restart ignores it.
    virtual void reload() {}
    // 0 when the code ran, anything else when it failed to compile or threw.
    virtual int executeString(const char* codes) = 0;
    // 0 when the file was found and ran, anything else otherwise.
    virtual int executeScriptFile(const char* filename) = 0;
    // The integer the script function returned; 0 when it failed or returned something else.
    virtual int executeGlobalFunction(const char* functionName) = 0;
    // The engine's events for script handlers; each gives 0 when no handler ran. `handler` numbers a
    // handler in the script engine's own table.
    virtual int executeNodeEvent(CCNode* node, int action) = 0;
    virtual int executeMenuItemEvent(CCMenuItem* menuItem) = 0;
    virtual int executeNotificationEvent(CCNotificationCenter* notificationCenter, const char* name) = 0;
    virtual int executeCallFuncActionEvent(CCCallFunc* action, CCObject* target = nullptr) = 0;
    virtual int executeSchedule(int handler, float dt, CCNode* node = nullptr) = 0;
    virtual int executeLayerTouchesEvent(CCLayer* layer, int eventType, CCSet* touches) = 0;
    virtual int executeLayerTouchEvent(CCLayer* layer, int eventType, CCTouch* touch) = 0;
    virtual int executeLayerKeypadEvent(CCLayer* layer, int eventType) = 0;
    virtual int executeAccelerometerEvent(CCLayer* layer, CCAcceleration* acceleration) = 0;
    virtual int executeEvent(int handler, const char* eventName, CCObject* eventSource = nullptr,
                             const char* eventSourceClassName = nullptr) = 0;
    // True when the script engine took over the failed assertion.
    virtual bool handleAssert(const char* message) = 0;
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
