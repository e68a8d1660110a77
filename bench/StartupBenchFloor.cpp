// The script engine's own start-up floor: initialise SpiderMonkey, make a context and a global object,
// and end the process. Timed from outside by startup_bench.
#include <jsapi.h>
#include <js/Initialization.h>

#include <cstdio>

namespace {

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                              nullptr};

}  // namespace

int main() {
    if (!JS_Init())
        return 1;
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (cx == nullptr || !JS::InitSelfHostedCode(cx))
        return 1;
    {
        JS::RealmOptions options;
        JS::RootedObject global(
            cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global)
            return 1;
        JSAutoRealm realm(cx, global);
    }
    JS_DestroyContext(cx);
    JS_ShutDown();
    return 0;
}
