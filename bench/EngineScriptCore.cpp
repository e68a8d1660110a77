#include "EngineScriptCore.h"

#include "CCDirector.h"
#include "jsb_registrations.h"
#include "platform/CCEGLView.h"
#include "script_support/CCScriptSupport.h"

using namespace cocos2d;

ScriptingCore* engineScriptCore() {
    static ScriptingCore* instance = [] {
        ScriptingCore* created = ScriptingCore::getInstance();
        jsb_add_engine_registrations(created);
        CCScriptEngineManager::sharedManager()->setScriptEngine(created);
        CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
        return created;
    }();
    return instance;
}
