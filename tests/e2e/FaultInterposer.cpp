// Preloaded into the shell by tests (LD_PRELOAD), never shipped: ZELVO_TEST_FAULT names the fault.
//   context-refused        the script engine cannot make its context (JS_NewContext gives null)
//   context-out-of-memory  making the context runs out of memory (JS_NewContext throws std::bad_alloc)
//   threads-refused        no std::thread starts from the main thread (see RefusedThreadStarts)
//   statement-held         preparing an SQL statement whose text holds "held" never returns: a native call
//                          that holds the main thread
// Anything else passes every call on.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RefusedThreadStarts.h"

struct JSContext;
struct JSRuntime;
struct sqlite3;
struct sqlite3_stmt;

namespace {

bool faultIs(const char* name) {
    const char* fault = getenv("ZELVO_TEST_FAULT");
    return fault != nullptr && strcmp(fault, name) == 0;
}

// Library constructors run on the main thread, which starts the shell's own threads.
const RefusedThreadStarts* const kRefused = faultIs("threads-refused") ? new RefusedThreadStarts() : nullptr;

}  // namespace

JSContext* JS_NewContext(uint32_t maxBytes, JSRuntime* parent) {
    if (faultIs("context-refused"))
        return nullptr;
    if (faultIs("context-out-of-memory"))
        throw std::bad_alloc();
    typedef JSContext* (*Real)(uint32_t, JSRuntime*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_Z13JS_NewContextjP9JSRuntime"));
    return real(maxBytes, parent);
}

extern "C" int sqlite3_prepare(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement,
                               const char** tail) {
    if (faultIs("statement-held") && strstr(sql, "held") != nullptr) {
        for (;;)
            pause();
    }
    typedef int (*Real)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sqlite3_prepare"));
    return real(db, sql, bytes, statement, tail);
}
