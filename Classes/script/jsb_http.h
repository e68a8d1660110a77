#ifndef ZELVO_JSB_HTTP_H
#define ZELVO_JSB_HTTP_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object http; each reaches the one HttpLoader and gives undefined. The answers
// come later through the global "onHttpData"(tag, body) or "onHttpError"(tag, error text).

// get(url, tag)
bool JSB_httpGet(JSContext* cx, uint32_t argc, JS::Value* vp);
// post(url, tag, body)
bool JSB_httpPost(JSContext* cx, uint32_t argc, JS::Value* vp);
// uploadCode(code): nothing ever comes back.
bool JSB_httpUploadCode(JSContext* cx, uint32_t argc, JS::Value* vp);

// The three functions of http, in definition order.
JSBFunctionList jsb_http_functions();

#endif
