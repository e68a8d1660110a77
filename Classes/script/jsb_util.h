#ifndef ZELVO_JSB_UTIL_H
#define ZELVO_JSB_UTIL_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object util: the message box, an edit box on a node, the native services
// (web view, movie, channel session and panel, the shell's fixed answers), the core script again and the
// update screen again.

// What util asks of the application, which lives above the script API: the application hands it over
// before its script core starts. Until then reload and showUpdate log one line and do nothing.
struct JSBUtilApplication {
    void (*reload)();      // runs the game's core script again, into the running global object
    void (*showUpdate)();  // replaces the running scene with a new update screen
};
void jsb_util_set_application(const JSBUtilApplication& application);

// messageBox(message, title): any values, shown as their texts; null.
bool JSB_utilMessageBox(JSContext* cx, uint32_t argc, JS::Value* vp);
// editBox(size, host, maxLength, placeholder): a red-text edit box of the size (0 x 0 when it does not
// convert) with the maximum length (10) and placeholder ("") given, tag 999, added to the host at the
// host's position; the host moves to (0, 0). A size, length or placeholder that does not convert keeps
// its default without failing the call (one log line). A host that is no engine node: nothing made.
bool JSB_utilEditBox(JSContext* cx, uint32_t argc, JS::Value* vp);
// getEditBoxText(host): the text of the host's first child with tag 999, one character per UTF-8 byte;
// null when it has no such edit box.
bool JSB_utilGetEditBoxText(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilShowWebView(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilPlayMovie(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilReload(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilShowUpdate(JSContext* cx, uint32_t argc, JS::Value* vp);
// appType(): "IOS_KY".
bool JSB_utilAppType(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilGetSession(JSContext* cx, uint32_t argc, JS::Value* vp);
// These six take any number of arguments and ignore them.
bool JSB_utilShowSdk(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilShowCenter(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilOpenForumUrl(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilExitSdk(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilExit91Sdk(JSContext* cx, uint32_t argc, JS::Value* vp);
bool JSB_utilGetShellVersion(JSContext* cx, uint32_t argc, JS::Value* vp);
// sendToWeixin(text, text, integer)
bool JSB_utilSendToWeixin(JSContext* cx, uint32_t argc, JS::Value* vp);

// The sixteen functions of util, in definition order.
JSBFunctionList jsb_util_functions();

#endif
