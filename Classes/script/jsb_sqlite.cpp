#include "jsb_sqlite.h"

#include <new>
#include <string>

#include "DataManager.h"
#include "TempManager.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "platform/CCRunLoop.h"

namespace {

// A message made by SQLite's formatter is null only when it ran out of memory.
const char* messageOf(const CppSQLite3Exception& e) {
    return e.errorMessage() ? e.errorMessage() : "SQLITE_NOMEM: out of memory";
}

// A statement given up for a due stop ends the script quietly and beyond any catch, as the stop's interrupt
// ends one.
bool givenUpForStop(const CppSQLite3Exception& e) {
    return e.errorCode() == SQLITE_INTERRUPT && cocos2d::CCRunLoop::sharedRunLoop()->isStopDue();
}

// Runs sql on the store that the database number names (1 game, 2 per-user, 3 config), building the
// store on first use. False, with nothing built or run, for any other number.
template <class Result>
bool runOnDatabase(int database, const char* sql, Result (TempManager::*onGame)(const char*),
                   Result (DataManager::*onUser)(const char*), Result (TempManager::*onConfig)(const char*),
                   Result* result) {
    switch (database) {
        case 1:
            *result = (TempManager::getInstance()->*onGame)(sql);
            return true;
        case 2:
            *result = (DataManager::getInstance()->*onUser)(sql);
            return true;
        case 3:
            *result = (TempManager::getInstance()->*onConfig)(sql);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool JSB_sqliteQuery(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int database = 0;
    const char* sql = nullptr;
    bool ok = jsval_to_int(cx, args[0], &database);
    ok &= jsval_to_charptr(cx, args[1], &sql);
    JSB_CHECK_CONVERSIONS(cx, ok);

    try {
        std::string text;
        if (!runOnDatabase(database, sql, &TempManager::query, &DataManager::query, &TempManager::queryConfig,
                           &text)) {
            args.rval().setNull();
            return true;
        }
        return jsb_set_utf8_result(cx, text, args.rval());
    } catch (const CppSQLite3Exception& e) {
        if (givenUpForStop(e))
            return false;
        JSB_PRECONDITION2(false, cx, messageOf(e));
    } catch (const std::bad_alloc&) {
        // A result too large for memory fails the call, never the process.
        JS_ReportOutOfMemory(cx);
    }
    return false;
}

bool JSB_sqliteUpdate(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int database = 0;
    const char* sql = nullptr;
    bool ok = jsval_to_int(cx, args[0], &database);
    ok &= jsval_to_charptr(cx, args[1], &sql);
    JSB_CHECK_CONVERSIONS(cx, ok);

    int changed = 0;
    try {
        if (!runOnDatabase(database, sql, &TempManager::queryUpdate, &DataManager::queryUpdate,
                           &TempManager::queryUpdateConfig, &changed)) {
            args.rval().setNull();
            return true;
        }
    } catch (const CppSQLite3Exception& e) {
        if (givenUpForStop(e))
            return false;
        JSB_PRECONDITION2(false, cx, messageOf(e));
    }
    args.rval().set(int_to_jsval(cx, changed));
    return true;
}

bool JSB_sqliteInitData(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 3);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int a = 0;
    int b = 0;
    int c = 0;
    bool ok = jsval_to_int(cx, args[0], &a);
    ok &= jsval_to_int(cx, args[1], &b);
    ok &= jsval_to_int(cx, args[2], &c);
    JSB_CHECK_CONVERSIONS(cx, ok);

    try {
        DataManager::getInstance()->init(a, b, c);
    } catch (const CppSQLite3Exception& e) {
        if (givenUpForStop(e))
            return false;
        JSB_PRECONDITION2(false, cx, messageOf(e));
    }
    args.rval().setNull();
    return true;
}

JSBFunctionList jsb_sqlite_functions() {
    static const JSBFunction kFunctions[] = {
        {"query", JSB_sqliteQuery, 2, 7},
        {"update", JSB_sqliteUpdate, 2, 7},
        {"initData", JSB_sqliteInitData, 3, 7},
    };
    return jsb_function_list(kFunctions);
}
