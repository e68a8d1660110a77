#ifndef SCRIPTING_CORE_H
#define SCRIPTING_CORE_H

#include <vector>

#include <jsapi.h>

#include "cocoa/CCObject.h"
#include "jsapi_compat.h"
#include "script_support/CCScriptSupport.h"

// A registration callback: defines its script objects on the new global object.
typedef void (*sc_register_sth)(JSContext* cx, JS::HandleObject global);

// The script host: one SpiderMonkey context with one global object, rebuilt on every reset, and the list
// of registration callbacks that fill each new global. Main thread only.
class ScriptingCore : public cocos2d::CCScriptEngineProtocol {
public:
    // Created on first use and never destroyed by this class.
    static ScriptingCore* getInstance();

    // Appended callbacks run after the ones before them, on start and on every reset.
    void addRegisterCallback(sc_register_sth callback);

    // Creates the context and the global object and runs every registration callback.
    void start();
    // The context and everything that hangs on it (proxies, roots, script schedules) go away; native state
    // stays.
    // These three refuse to run (and log why) while a script is running on the context: the running
    // script still uses it.
    void cleanup();
    // A new context and global object; an existing one is cleaned up first.
    void createGlobalContext();
    void reset();
    // Stops every script schedule now and restarts the script engine on a later frame: the context is
    // cleaned up, made anew with every registration, and "main.js" runs in it. Safe while a script runs,
    // also from inside a script schedule's callback. Native state stays.
    void reload() override;

    // Compiles the text up to its first NUL one character per byte (codes 0 to 255, no UTF-8 decoding),
    // without a file name, from line 1, and runs it in the global object (the core's own when null). A
    // failure is reported to the log buffer, leaves no exception pending and writes
    // "(evaluatedOK == JS_FALSE)" to standard error. May run nested inside a running script.
    // `out` must point at a rooted value. `filename` is ignored.
    bool evalString(const char* text, JS::Value* out = nullptr, const char* filename = nullptr,
                    JSContext* cx = nullptr, JSObject* global = nullptr);
    // Runs the UTF-8 file that the name resolves to through the search paths. A missing file gives false
    // and nothing else; a failure is reported to the log buffer and leaves no exception pending.
    bool runScript(const char* path, JSObject* global = nullptr, JSContext* cx = nullptr);

    // As they are at the moment of the call; null before start and after cleanup.
    JSContext* getGlobalContext() { return m_cx; }
    JSObject* getGlobalObject() { return m_cx ? m_global.get() : nullptr; }

    // The last error report or script log line. Each is also written to standard error, every line of it
    // under a prefix: "js error: " for an error report (file:line:message), "js warning: " for a warning,
    // "js: " for a script log line.
    static const char* getLastReport();
    // A script log line: formats into the log buffer, replacing what it held.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Formats the exception pending on the context, if any, into the log buffer and clears it.
    static void reportPendingException(JSContext* cx);

    // CCScriptEngineProtocol
    cocos2d::ccScriptType getScriptType() override { return cocos2d::kScriptTypeJavascript; }
    void removeScriptObjectByCCObject(cocos2d::CCObject* object) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    // The engine layer sends none of these events: scripts hear of nodes, menus, touches and schedules
    // through the bindings' own callbacks.
    int executeNodeEvent(cocos2d::CCNode* node, int action) override;
    int executeMenuItemEvent(cocos2d::CCMenuItem* menuItem) override;
    int executeNotificationEvent(cocos2d::CCNotificationCenter* notificationCenter,
                                 const char* name) override;
    int executeCallFuncActionEvent(cocos2d::CCCallFunc* action, cocos2d::CCObject* target) override;
    int executeSchedule(int handler, float dt, cocos2d::CCNode* node) override;
    int executeLayerTouchesEvent(cocos2d::CCLayer* layer, int eventType, cocos2d::CCSet* touches) override;
    int executeLayerTouchEvent(cocos2d::CCLayer* layer, int eventType, cocos2d::CCTouch* touch) override;
    int executeLayerKeypadEvent(cocos2d::CCLayer* layer, int eventType) override;
    int executeAccelerometerEvent(cocos2d::CCLayer* layer, cocos2d::CCAcceleration* acceleration) override;
    int executeEvent(int handler, const char* eventName, cocos2d::CCObject* eventSource,
                     const char* eventSourceClassName) override;
    // Records the message in the log buffer; the engine's own assertion handling goes on.
    bool handleAssert(const char* message) override;

private:
    ScriptingCore();
    static void shutDownAtExit();

    bool isScriptRunning();
    void destroyContext();

    std::vector<sc_register_sth> m_callbacks;
    JSContext* m_cx = nullptr;
    JS::Realm* m_outerRealm = nullptr;
    JS::PersistentRootedObject m_global;
};

// The target of the deferred restart that reload schedules; its one instance lives in the script core.
class helperObj : public cocos2d::CCObject {
public:
    // Called once by the scheduler; the elapsed time is not used.
    void callLaterOnce(float dt);
};

// Registration callback 0: the "cc" namespace object and the script log cc.log, which writes each line
// to the log buffer and standard error.
void registerDefaultClasses(JSContext* cx, JS::HandleObject global);

#endif
