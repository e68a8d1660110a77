#include "ScriptTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "jsb_registrations.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"
#include "platform/linux/CCFileUtilsIOS.h"
#include "script_support/CCScriptSupport.h"

const std::string& testFolder() {
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string* folder = [] {
        char pattern[] = "/tmp/script_tests_XXXXXX";
        auto* path = new std::string(mkdtemp(pattern));
        std::filesystem::create_directories(*path + "/bundle");
        atexit([] { std::filesystem::remove_all(testFolder()); });
        return path;
    }();
    return *folder;
}

ScriptingCore* testCore() {
    static ScriptingCore* core = [] {
        auto* files = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
        files->setBundleRoot(testFolder() + "/bundle");
        files->setDocumentsPath(testFolder() + "/Documents");
        ScriptingCore* instance = ScriptingCore::getInstance();
        jsb_add_engine_registrations(instance);
        instance->start();
        cocos2d::CCScriptEngineManager::sharedManager()->setScriptEngine(instance);
        return instance;
    }();
    return core;
}

void useCallback(sc_register_sth callback) {
    static std::vector<sc_register_sth> added;
    ScriptingCore* core = testCore();
    if (std::find(added.begin(), added.end(), callback) == added.end()) {
        added.push_back(callback);
        core->addRegisterCallback(callback);
        core->reset();
    }
}

std::string evalToString(const char* code) {
    // A suite may have started the one core itself, on folders of its own.
    ScriptingCore* core =
        ScriptingCore::getInstance()->getGlobalContext() ? ScriptingCore::getInstance() : testCore();
    JSContext* cx = core->getGlobalContext();
    JS::RootedValue result(cx);
    if (!core->evalString(code, result.address())) {
        return "<failed>";
    }
    JS::RootedString str(cx, JS::ToString(cx, result));
    JS::UniqueChars utf8 = str ? JS_EncodeStringToUTF8(cx, str) : nullptr;
    return utf8 ? utf8.get() : "<unconvertible>";
}

std::string outcome(const std::string& expression) {
    const std::string code =
        "(function () { try { return 'ok:' + (" + expression +
        "); } catch (e) { return 'threw:' + (e instanceof Error ? e.message : e); } })()";
    return evalToString(code.c_str());
}

int errorLineCount(const std::string& output) {
    int count = 0;
    for (size_t at = output.find("jsb: ERROR: File "); at != std::string::npos;
         at = output.find("jsb: ERROR: File ", at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string>& probeHits() {
    static std::vector<std::string> list;
    return list;
}

bool probeHit(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args.get(0), &text));
    probeHits().push_back(text);
    args.rval().setUndefined();
    return true;
}
