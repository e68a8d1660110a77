#include "jsb_util.h"

#include <string>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "ZNativeUtils.h"
#include "base_nodes/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "platform/CCCommon.h"

using namespace cocos2d;
using cocos2d::extension::CCEditBox;
using cocos2d::extension::CCScale9Sprite;

namespace {

const int kEditBoxTag = 999;

JSBUtilApplication& application() {
    static JSBUtilApplication instance = {nullptr, nullptr};
    return instance;
}

// An argument of editBox that did not convert keeps its default: the call goes on and does not throw.
void keepDefault(JSContext* cx, const char* what) {
    JS_ClearPendingException(cx);
    CCLog("JSB_utilEditBox: the %s does not convert; the default stays", what);
}

// The natives that run one of the application's operations.
bool runApplication(JSContext* cx, uint32_t argc, JS::Value* vp, const char* function, void (*operation)()) {
    if (argc != 0) {
        jsb_fail(cx, __FILE__, __LINE__, function, "Invalid number of arguments");
        return false;
    }
    if (operation) {
        operation();
    } else {
        CCLog("%s: no application has been handed over; nothing done", function);
    }
    JS::CallArgsFromVp(argc, vp).rval().setNull();
    return true;
}

}  // namespace

void jsb_util_set_application(const JSBUtilApplication& app) {
    application() = app;
}

bool JSB_utilMessageBox(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* message = nullptr;
    const char* title = nullptr;
    bool ok = jsval_to_charptr(cx, args[0], &message);
    ok &= jsval_to_charptr(cx, args[1], &title);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCMessageBox(message, title);
    args.rval().setNull();
    return true;
}

bool JSB_utilEditBox(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 4);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCSize size(0, 0);
    if (!jsval_to_ccsize(cx, args[0], &size)) {
        keepDefault(cx, "size");
    }
    CCNode* host = jsb_get_native<CCNode>(cx, args[1]);
    if (!host) {
        return false;
    }
    // The conversions below may run script that takes the host out of its parent, its only owner.
    KeepAlive keepHost(host);
    int maxLength = 10;
    const char* placeholder = "";
    if (!jsval_to_int(cx, args[2], &maxLength)) {
        keepDefault(cx, "maximum length");
    }
    if (!jsval_to_charptr(cx, args[3], &placeholder)) {
        keepDefault(cx, "placeholder");
    }

    CCEditBox* box = CCEditBox::create(size, CCScale9Sprite::create("res/image/VUI/search_form.png"));
    if (box) {
        box->setPosition(host->getPosition());
        box->setFontColor(ccRED);
        box->setPlaceHolder(placeholder);
        box->setMaxLength(maxLength);
        box->setReturnType(extension::kKeyboardReturnTypeDefault);
        box->setTag(kEditBoxTag);
        host->addChild(box);
        host->setPosition(CCPoint(0, 0));
    }
    args.rval().setNull();
    return true;
}

bool JSB_utilGetEditBoxText(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCNode* host = jsb_get_native<CCNode>(cx, args[0]);
    if (!host) {
        return false;
    }
    // A script may have given another kind of node the tag: that is no edit box to read.
    CCEditBox* box = dynamic_cast<CCEditBox*>(host->getChildByTag(kEditBoxTag));
    args.rval().set(box ? charptr_to_jsval(cx, box->getText()) : JS::NullValue());
    return true;
}

bool JSB_utilShowWebView(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return JSB_FORWARD_TEXT(cx, argc, vp, ZNativeUtils::showWebView, JS::NullValue());
}

bool JSB_utilPlayMovie(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return JSB_FORWARD_TEXT(cx, argc, vp, ZNativeUtils::playMovie, JS::NullValue());
}

bool JSB_utilReload(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return runApplication(cx, argc, vp, __FUNCTION__, application().reload);
}

bool JSB_utilShowUpdate(JSContext* cx, uint32_t argc, JS::Value* vp) {
    return runApplication(cx, argc, vp, __FUNCTION__, application().showUpdate);
}

bool JSB_utilAppType(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    return jsb_set_utf8_result(cx, "IOS_KY", JS::CallArgsFromVp(argc, vp).rval());
}

bool JSB_utilGetSession(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    return jsb_set_utf8_result(cx, ZNativeUtils::getSession(), JS::CallArgsFromVp(argc, vp).rval());
}

bool JSB_utilShowSdk(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, ZNativeUtils::showSdk()));
    return true;
}

bool JSB_utilShowCenter(JSContext*, uint32_t argc, JS::Value* vp) {
    ZNativeUtils::showCenter();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool JSB_utilOpenForumUrl(JSContext*, uint32_t argc, JS::Value* vp) {
    ZNativeUtils::openForumUrl();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool JSB_utilExitSdk(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, ZNativeUtils::exitSdk()));
    return true;
}

bool JSB_utilExit91Sdk(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, ZNativeUtils::exit91Sdk()));
    return true;
}

bool JSB_utilSendToWeixin(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 3);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* first = nullptr;
    const char* second = nullptr;
    int32_t number = 0;
    bool ok = jsval_to_charptr(cx, args[0], &first);
    ok &= jsval_to_charptr(cx, args[1], &second);
    ok &= jsval_to_int32(cx, args[2], &number);
    JSB_CHECK_CONVERSIONS(cx, ok);
    ZNativeUtils::sendToWeixin(first, second, number);
    args.rval().setUndefined();
    return true;
}

bool JSB_utilGetShellVersion(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().set(int_to_jsval(cx, ZNativeUtils::getShellVersion()));
    return true;
}

JSBFunctionList jsb_util_functions() {
    static const JSBFunction kFunctions[] = {
        {"messageBox", JSB_utilMessageBox, 2, 7},
        {"editBox", JSB_utilEditBox, 4, 7},
        {"getEditBoxText", JSB_utilGetEditBoxText, 1, 7},
        {"showWebView", JSB_utilShowWebView, 1, 7},
        {"playMovie", JSB_utilPlayMovie, 1, 7},
        {"reload", JSB_utilReload, 0, 7},
        {"showUpdate", JSB_utilShowUpdate, 0, 7},
        {"appType", JSB_utilAppType, 0, 7},
        {"getSession", JSB_utilGetSession, 0, 7},
        {"showSdk", JSB_utilShowSdk, 0, 2},
        {"showCenter", JSB_utilShowCenter, 0, 2},
        {"openForumUrl", JSB_utilOpenForumUrl, 0, 2},
        {"exitSdk", JSB_utilExitSdk, 0, 2},
        {"exit91Sdk", JSB_utilExit91Sdk, 0, 2},
        {"sendToWeixin", JSB_utilSendToWeixin, 3, 2},
        {"getShellVersion", JSB_utilGetShellVersion, 0, 2},
    };
    return jsb_function_list(kFunctions);
}
