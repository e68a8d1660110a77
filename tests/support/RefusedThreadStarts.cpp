#include "RefusedThreadStarts.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace {

thread_local bool t_refusing = false;

bool calledFromTheCppLibrary(void* returnAddress) {
    Dl_info caller;
    return dladdr(returnAddress, &caller) != 0 && caller.dli_fname != nullptr &&
           strstr(caller.dli_fname, "libstdc++") != nullptr;
}

}  // namespace

RefusedThreadStarts::RefusedThreadStarts() {
    t_refusing = true;
}

RefusedThreadStarts::~RefusedThreadStarts() {
    t_refusing = false;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                              void* argument) {
    if (t_refusing && calledFromTheCppLibrary(__builtin_return_address(0)))
        return EAGAIN;
    typedef int (*Real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, entry, argument);
}
