#include "jsb_socket.h"

#include <string>

#include <js/PropertyAndElement.h>

#include "HSocket.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"

bool JSB_socketConnect(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* host = nullptr;
    int port = 0;
    bool ok = jsval_to_charptr(cx, args[0], &host);
    ok &= jsval_to_int(cx, args[1], &port);
    JSB_CHECK_CONVERSIONS(cx, ok);
    // Only the low 16 bits count: 65536 + 80 is port 80.
    const int result = HSocket::getInstance()->connect(host, static_cast<unsigned short>(port));
    args.rval().set(int_to_jsval(cx, result));
    return true;
}

bool JSB_socketDisconnect(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    HSocket::getInstance()->disconnect();
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, 1));
    return true;
}

bool JSB_socketConnected(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, HSocket::getInstance()->connected() ? 1 : 0));
    return true;
}

bool JSB_socketSend(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    int length = 0;
    bool ok = jsval_to_charptr(cx, args[0], &text);
    ok &= jsval_to_int(cx, args[1], &length);
    JSB_CHECK_CONVERSIONS(cx, ok);
    const int result =
        HSocket::getInstance()->sendPacketAsync(reinterpret_cast<const unsigned char*>(text), length);
    args.rval().set(int_to_jsval(cx, result));
    return true;
}

bool JSB_socketRecieve(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    const std::string text = HSocket::getInstance()->recievePacketAsync();
    return jsb_set_utf8_result(cx, text, JS::CallArgsFromVp(argc, vp).rval());
}

JSBFunctionList jsb_socket_functions() {
    static const JSBFunction kFunctions[] = {
        {"connect", JSB_socketConnect, 2, 7},     {"disconnect", JSB_socketDisconnect, 0, 7},
        {"connected", JSB_socketConnected, 0, 7}, {"send", JSB_socketSend, 2, 7},
        {"recieve", JSB_socketRecieve, 0, 7},
    };
    return jsb_function_list(kFunctions);
}
