#include "ScriptingCore.h"

#include <sys/resource.h>

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Warnings.h>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "ScriptStopInterrupt.h"
#include "XMLHTTPRequest.h"
#include "jsb_frame.h"
#include "jsb_proxy.h"
#include "jsb_script_extensions.h"
#include "jsb_table_view_source.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace {

char s_reportBuffer[16384];

// On 64-bit machines the engine reserves 2 GiB of address space for JIT code as it starts, and fails to
// start when it cannot. Under a smaller address-space limit (ulimit -v) it runs without its JIT backend:
// scripts are interpreted, slower but the same. The rest of the process needs well below 1 GiB.
bool jitFitsAddressSpace() {
    const rlim_t kNeeded = rlim_t(3) << 30;
    rlimit limit;
    return getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kNeeded;
}

// Formats into the buffer and writes it to standard error as well, every line under the prefix, so that a
// developer sees what the scripts log and where they fail.
void logWithPrefix(const char* prefix, const char* format, va_list args) {
    vsnprintf(s_reportBuffer, sizeof s_reportBuffer, format, args);
    std::string out;
    for (const char* line = s_reportBuffer;;) {
        const char* end = strchr(line, '\n');
        out += prefix;
        out.append(line, end != nullptr ? static_cast<size_t>(end - line) : strlen(line));
        out += '\n';
        if (end == nullptr) {
            break;
        }
        line = end + 1;
    }
    fwrite(out.data(), 1, out.size(), stderr);
}

void logReport(const char* prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logReport(const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithPrefix(prefix, format, args);
    va_end(args);
}

const char* const kErrorPrefix = "js error: ";

// Never released to 0: the scheduler only borrows it.
helperObj s_helper;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                              nullptr};

void formatReport(const JSErrorReport* report, const char* message) {
    // A warning reads "js warning: ...".
    logReport(
        report->isWarning() ? "js " : kErrorPrefix, "%s%s:%u:%s", report->isWarning() ? "warning: " : "",
        report->filename && *report->filename ? report->filename : "(no file)", report->lineno, message);
}

void reportWarning(JSContext*, JSErrorReport* report) {
    formatReport(report, report->message().c_str());
}

// Compiles and runs the source in the global's realm; a failure is reported before the realm is left.
template <class Unit, class Char>
bool runSource(JSContext* cx, JSObject* global, const char* filename, const Char* chars, size_t length,
               JS::Value* out) {
    JS::RootedObject target(cx, global);
    JSAutoRealm realm(cx, target);
    JS::CompileOptions options(cx);
    options.setFileAndLine(filename, 1);
    JS::SourceText<Unit> source;
    JS::RootedValue result(cx);
    if (!source.init(cx, chars, length, JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, options, source, &result)) {
        ScriptingCore::reportPendingException(cx);
        return false;
    }
    if (out) {
        *out = result;
    }
    return true;
}

bool scriptLog(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string line;
    for (unsigned i = 0; i < args.length(); ++i) {
        JS::RootedString str(cx, JS::ToString(cx, args[i]));
        JS::UniqueChars utf8 = str ? JS_EncodeStringToUTF8(cx, str) : nullptr;
        if (!utf8) {
            return false;
        }
        if (i > 0) {
            line += ' ';
        }
        line += utf8.get();
    }
    ScriptingCore::log("%s", line.c_str());
    args.rval().setUndefined();
    return true;
}

}  // namespace

ScriptingCore* ScriptingCore::getInstance() {
    static ScriptingCore* instance = new ScriptingCore();
    return instance;
}

ScriptingCore::ScriptingCore() {
    // Once per process: there is only one instance.
    if (!jitFitsAddressSpace()) {
        JS::DisableJitBackend();
    }
    if (const char* failure = JS_InitWithFailureDiagnostic()) {
        // Nothing of the engine may be used after this; there is no shell without it.
        cocos2d::CCLog("ScriptingCore: the script engine failed to initialise (%s); stopping", failure);
        exit(EXIT_FAILURE);
    }
    // The engine's own static objects go at exit and must not find a live context.
    atexit(shutDownAtExit);
    m_callbacks.push_back(registerDefaultClasses);
}

void ScriptingCore::shutDownAtExit() {
    // Also when exit comes from inside a native: the running script never resumes.
    getInstance()->destroyContext();
    JS_ShutDown();
}

void ScriptingCore::addRegisterCallback(sc_register_sth callback) {
    m_callbacks.push_back(callback);
}

void ScriptingCore::start() {
    createGlobalContext();
}

bool ScriptingCore::isScriptRunning() {
    if (m_cx && JS::DescribeScriptedCaller(m_cx)) {
        cocos2d::CCLog("ScriptingCore: the script context is in use by a running script and stays");
        return true;
    }
    return false;
}

void ScriptingCore::cleanup() {
    if (!isScriptRunning()) {
        destroyContext();
    }
}

void ScriptingCore::reset() {
    if (!isScriptRunning()) {
        destroyContext();
        createGlobalContext();
    }
}

void ScriptingCore::destroyContext() {
    if (!m_cx) {
        return;
    }
    jsb_unwatch_for_stop(m_cx);
    // Every root must go before its context, and nothing (schedules, tables, requests) may call into it
    // afterwards.
    ScriptTableSource::dropAll();
    JSScheduleWrapper::releaseAllForContext();
    MinXmlHttpRequest::releaseAllForContext();
    jsb_clear_proxies();
    m_global.reset();
    JS::LeaveRealm(m_cx, m_outerRealm);
    m_outerRealm = nullptr;
    JS_DestroyContext(m_cx);
    m_cx = nullptr;
}

void ScriptingCore::createGlobalContext() {
    if (isScriptRunning()) {
        return;
    }
    destroyContext();
    m_cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!m_cx) {
        cocos2d::CCLog("ScriptingCore: cannot create the script context");
        return;
    }
    JS::SetWarningReporter(m_cx, reportWarning);
    JS::RealmOptions options;
    if (JS::InitSelfHostedCode(m_cx)) {
        m_global.init(m_cx,
                      JS_NewGlobalObject(m_cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    }
    if (!m_global) {
        cocos2d::CCLog("ScriptingCore: cannot create the global object");
        m_global.reset();
        JS_DestroyContext(m_cx);
        m_cx = nullptr;
        return;
    }
    // The context stays in the global's realm, so native code may call into scripts without entering it.
    m_outerRealm = JS::EnterRealm(m_cx, m_global);
    // Made again at every reset: each context is watched.
    jsb_watch_for_stop(m_cx);
    // By index: a callback may append further callbacks.
    for (size_t i = 0; i < m_callbacks.size(); ++i) {
        m_callbacks[i](m_cx, m_global);
        reportPendingException(m_cx);
    }
}

bool ScriptingCore::evalString(const char* text, JS::Value* out, const char*, JSContext* cx,
                               JSObject* global) {
    cx = cx ? cx : m_cx;
    global = global ? global : getGlobalObject();
    if (!text || !cx || !global) {
        return false;
    }
    const size_t length = strlen(text);
    std::u16string chars(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
        chars[i] = static_cast<unsigned char>(text[i]);
    }
    if (!runSource<char16_t>(cx, global, nullptr, chars.data(), length, out)) {
        // A script cut short for a due stop says nothing.
        if (!jsb_ended_for_stop()) {
            fputs("(evaluatedOK == JS_FALSE)\n", stderr);
        }
        return false;
    }
    return true;
}

bool ScriptingCore::runScript(const char* path, JSObject* global, JSContext* cx) {
    cx = cx ? cx : m_cx;
    global = global ? global : getGlobalObject();
    if (!path || !cx || !global) {
        return false;
    }
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(path);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(fullPath.c_str(), "rb", &size);
    if (!data) {
        return false;
    }
    const bool ok = runSource<mozilla::Utf8Unit>(cx, global, fullPath.c_str(),
                                                 reinterpret_cast<const char*>(data), size, nullptr);
    delete[] data;
    return ok;
}

const char* ScriptingCore::getLastReport() {
    return s_reportBuffer;
}

void ScriptingCore::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithPrefix("js: ", format, args);
    va_end(args);
}

void ScriptingCore::reportPendingException(JSContext* cx) {
    if (!JS_IsExceptionPending(cx)) {
        return;
    }
    JS::ExceptionStack exception(cx);
    JS::ErrorReportBuilder builder(cx);
    if (JS::StealPendingExceptionStack(cx, &exception) &&
        builder.init(cx, exception, JS::ErrorReportBuilder::WithSideEffects)) {
        formatReport(builder.report(), builder.toStringResult().c_str());
    } else {
        logReport(kErrorPrefix, "an exception was thrown and could not be described");
    }
    // Describing the exception may run script code that throws again.
    JS_ClearPendingException(cx);
}

void ScriptingCore::removeScriptObjectByCCObject(cocos2d::CCObject* object) {
    if (js_proxy_t* proxy = jsb_find_proxy(object)) {
        // Its schedules would call the script with an object that stands for nothing.
        JSScheduleWrapper::unscheduleAllForObject(proxy->obj);
        jsb_remove_proxy(object);
    }
}

int ScriptingCore::executeString(const char* codes) {
    return evalString(codes) ? 0 : 1;
}

int ScriptingCore::executeScriptFile(const char* filename) {
    return runScript(filename) ? 0 : 1;
}

int ScriptingCore::executeGlobalFunction(const char* functionName) {
    if (!m_cx || !functionName) {
        return 0;
    }
    JS::RootedObject global(m_cx, m_global);
    JS::RootedValue result(m_cx);
    if (!JS_CallFunctionName(m_cx, global, functionName, JS::HandleValueArray::empty(), &result)) {
        reportPendingException(m_cx);
        return 0;
    }
    return result.isNumber() ? JS::ToInt32(result.toNumber()) : 0;
}

void ScriptingCore::reload() {
    JSScheduleWrapper::removeAndUnscheduleAllTargets();
    // From the scheduler, not here: the script that may be running still needs its context.
    cocos2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(helperObj::callLaterOnce), &s_helper, 0, 0, 0, false);
}

void helperObj::callLaterOnce(float) {
    ScriptingCore* core = ScriptingCore::getInstance();
    core->cleanup();
    core->createGlobalContext();
    core->runScript("main.js");
}

int ScriptingCore::executeNodeEvent(cocos2d::CCNode*, int) {
    return 0;
}

int ScriptingCore::executeMenuItemEvent(cocos2d::CCMenuItem*) {
    return 0;
}

int ScriptingCore::executeNotificationEvent(cocos2d::CCNotificationCenter*, const char*) {
    return 0;
}

int ScriptingCore::executeCallFuncActionEvent(cocos2d::CCCallFunc*, cocos2d::CCObject*) {
    return 0;
}

int ScriptingCore::executeSchedule(int, float, cocos2d::CCNode*) {
    return 0;
}

int ScriptingCore::executeLayerTouchesEvent(cocos2d::CCLayer*, int, cocos2d::CCSet*) {
    return 0;
}

int ScriptingCore::executeLayerTouchEvent(cocos2d::CCLayer*, int, cocos2d::CCTouch*) {
    return 0;
}

int ScriptingCore::executeLayerKeypadEvent(cocos2d::CCLayer*, int) {
    return 0;
}

int ScriptingCore::executeAccelerometerEvent(cocos2d::CCLayer*, cocos2d::CCAcceleration*) {
    return 0;
}

int ScriptingCore::executeEvent(int, const char*, cocos2d::CCObject*, const char*) {
    return 0;
}

bool ScriptingCore::handleAssert(const char* message) {
    logReport(kErrorPrefix, "Assert failed: %s", message ? message : "");
    return false;
}

void registerDefaultClasses(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction functions[] = {
        {"log", scriptLog, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT},
    };
    jsb_define_object(cx, global, "cc", functions);
}
