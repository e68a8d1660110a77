// The package loader's callback text with any file name, evaluated by the script engine itself: the
// callback runs once and receives the name, one character per byte, whatever quotes, backslashes, line
// ends or other control bytes it holds.
#include <js/String.h>

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "ScriptingCore.h"
#include "ZPackageLoader.h"
#include "script/ScriptApi.h"

namespace {

const char kCallbacks[] =
    "var received = [];"
    "function ZPackageLoaderManagerClearErrorByKey(name) { received.push(name); }";

}  // namespace

// The script engine keeps what it allocates reachable from its garbage-collected heap, which the leak
// checker does not scan.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libmozjs-102.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::resourceFolder();
    ScriptingCore* core = ScriptingCore::getInstance();
    core->addRegisterCallback(jsb_register_socket);  // puts the engine behind the script bridge
    core->start();
    FUZZ_CHECK(core->evalString(kCallbacks));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file name comes from a URL, a C string: it ends at its first NUL.
    const std::string name(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    ScriptingCore* core = ScriptingCore::getInstance();
    JSContext* cx = core->getGlobalContext();
    FUZZ_CHECK(core->evalString("received = [];"));
    ZPackageLoader::getInstance()->errorClear(name.c_str());

    JS::RootedValue received(cx);
    FUZZ_CHECK(core->evalString("received.length === 1 ? received[0] : null", received.address()));
    FUZZ_CHECK(received.isString());
    JS::RootedString expected(cx, JS_NewStringCopyN(cx, name.data(), name.size()));  // one char per byte
    FUZZ_CHECK(expected);
    int32_t order = 1;
    FUZZ_CHECK(JS_CompareStrings(cx, received.toString(), expected, &order));
    FUZZ_CHECK(order == 0);
    return 0;
}
