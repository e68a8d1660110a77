// Preloaded into the shell by tests (LD_PRELOAD), never shipped: ZELVO_TEST_FAULT names the fault.
//   context-refused        the script engine cannot make its context (JS_NewContext gives null)
//   context-out-of-memory  making the context runs out of memory (JS_NewContext throws std::bad_alloc)
//   threads-refused        no std::thread starts (pthread_create called from the C++ library fails)
// Anything else passes every call on.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct JSContext;
struct JSRuntime;

namespace {

bool faultIs(const char* name) {
    const char* fault = getenv("ZELVO_TEST_FAULT");
    return fault != nullptr && strcmp(fault, name) == 0;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

JSContext* JS_NewContext(uint32_t maxBytes, JSRuntime* parent) {
    if (faultIs("context-refused"))
        return nullptr;
    if (faultIs("context-out-of-memory"))
        throw std::bad_alloc();
    typedef JSContext* (*Real)(uint32_t, JSRuntime*);
    static const Real real = next<Real>("_Z13JS_NewContextjP9JSRuntime");
    return real(maxBytes, parent);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                              void* argument) {
    Dl_info caller;
    if (faultIs("threads-refused") && dladdr(__builtin_return_address(0), &caller) != 0 &&
        caller.dli_fname != nullptr && strstr(caller.dli_fname, "libstdc++") != nullptr)
        return EAGAIN;
    typedef int (*Real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Real real = next<Real>("pthread_create");
    return real(thread, attributes, entry, argument);
}
