#ifndef ZELVO_JSB_SOCKET_H
#define ZELVO_JSB_SOCKET_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object socket; each reaches the one HSocket.

// connect(host, port): starts a connection to the port's low 16 bits; 0. The outcome comes later as
// "SocketHelper.onConnected();" or "SocketHelper.onError();".
bool JSB_socketConnect(JSContext* cx, uint32_t argc, JS::Value* vp);
// disconnect(): 1.
bool JSB_socketDisconnect(JSContext* cx, uint32_t argc, JS::Value* vp);
// connected(): the number 1 once a poll has handled the connected event, else 0.
bool JSB_socketConnected(JSContext* cx, uint32_t argc, JS::Value* vp);
// send(text, length): queues the UTF-8 text; the length is converted but not used. 0.
bool JSB_socketSend(JSContext* cx, uint32_t argc, JS::Value* vp);
// recieve(): the oldest received text decoded as UTF-8, cut at a NUL; "" when none waits.
bool JSB_socketRecieve(JSContext* cx, uint32_t argc, JS::Value* vp);

// The five functions of socket, in definition order.
JSBFunctionList jsb_socket_functions();

#endif
