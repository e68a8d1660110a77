#ifndef ZELVO_JSB_SQLITE_H
#define ZELVO_JSB_SQLITE_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object sqlite. Database numbers: 1 the game database, 2 the per-user
// database, 3 the config database. An SQL failure fails the call with the wrapper's message.

// query(database, sql): the query result text; null for a database number other than 1, 2 or 3.
bool JSB_sqliteQuery(JSContext* cx, uint32_t argc, JS::Value* vp);
// update(database, sql): the count of changed rows; null for a database number other than 1, 2 or 3.
bool JSB_sqliteUpdate(JSContext* cx, uint32_t argc, JS::Value* vp);
// initData(a, b, c): selects the per-user database; null.
bool JSB_sqliteInitData(JSContext* cx, uint32_t argc, JS::Value* vp);

// The three functions of sqlite, in definition order.
JSBFunctionList jsb_sqlite_functions();

#endif
