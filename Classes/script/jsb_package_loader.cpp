#include "jsb_package_loader.h"

#include <string>

#include "ZPackageLoader.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"

// In each native a later argument is converted only when the ones before it were, so a failed call
// reports its first bad argument alone.

bool JSB_ZPackageLoaderAddCardRes(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    const char* prefix = nullptr;
    const bool ok = jsval_to_charptr(cx, args[0], &name) && jsval_to_charptr(cx, args[1], &prefix);
    JSB_CHECK_CONVERSIONS(cx, ok);
    const std::string url = std::string(prefix) + name + ".zip";
    ZPackageLoader::getInstance()->addToDownLoad(url.c_str(), ZPackageLoader::kPackageKindCard);
    args.rval().setUndefined();
    return true;
}

bool JSB_ZPackageLoaderCheckCardRes(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    args.rval().setBoolean(ZPackageLoader::getInstance()->checkDownloadRes(name));
    return true;
}

bool JSB_ZPackageLoaderAddMemoryRes(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* url = nullptr;
    int32_t kind = 0;
    const bool ok = jsval_to_charptr(cx, args[0], &url) && jsval_to_int32(cx, args[1], &kind);
    JSB_CHECK_CONVERSIONS(cx, ok);
    ZPackageLoader::getInstance()->addToDownLoadWithSuffix(url, kind);
    args.rval().setUndefined();
    return true;
}

bool JSB_ZPackageLoaderUnzipRawFileToString(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    const std::string text = ZPackageLoader::getInstance()->unzipRawFileToString(name);
    const JS::Value result = charptr_to_jsval(cx, text.c_str());
    if (result.isNull()) {
        return false;  // no memory for the string, reported by the script engine
    }
    args.rval().set(result);
    return true;
}

JSBFunctionList jsb_package_loader_functions() {
    static const JSBFunction kFunctions[] = {
        {"addCardRes", JSB_ZPackageLoaderAddCardRes, 2, 2},
        {"checkCardRes", JSB_ZPackageLoaderCheckCardRes, 1, 2},
        {"addMemoryRes", JSB_ZPackageLoaderAddMemoryRes, 2, 2},
        {"unzipRawFileToString", JSB_ZPackageLoaderUnzipRawFileToString, 1, 7},
    };
    return jsb_function_list(kFunctions);
}
