#ifndef ZELVO_JSB_STATS_H
#define ZELVO_JSB_STATS_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object stats: analytics events, passed on to ZStats. Each takes exactly its
// count of texts and gives undefined.

// logTimedEventBegin(name)
bool JSB_logTimedEventBegin(JSContext* cx, uint32_t argc, JS::Value* vp);
// logError(errorId, message)
bool JSB_logError(JSContext* cx, uint32_t argc, JS::Value* vp);
// logEvent(name)
bool JSB_logEvent(JSContext* cx, uint32_t argc, JS::Value* vp);
// logTimedEventEnd(name)
bool JSB_logTimedEventEnd(JSContext* cx, uint32_t argc, JS::Value* vp);

// The four functions of stats, in definition order.
JSBFunctionList jsb_stats_functions();

#endif
