#include "jsb_http.h"

#include "HttpLoader.h"
#include "js_manual_conversions.h"

namespace {

// Converts every argument, even after one has failed, into `texts`.
bool convertTexts(JSContext* cx, const JS::CallArgs& args, const char** texts) {
    bool ok = true;
    for (unsigned i = 0; i < args.length(); ++i) {
        ok &= jsval_to_charptr(cx, args[i], &texts[i]);
    }
    return ok;
}

}  // namespace

bool JSB_httpGet(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* texts[2] = {};
    JSB_CHECK_CONVERSIONS(cx, convertTexts(cx, args, texts));
    HttpLoader::getInstance()->get(texts[0], texts[1]);
    args.rval().setUndefined();
    return true;
}

bool JSB_httpPost(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 3);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* texts[3] = {};
    JSB_CHECK_CONVERSIONS(cx, convertTexts(cx, args, texts));
    HttpLoader::getInstance()->post(texts[0], texts[1], texts[2]);
    args.rval().setUndefined();
    return true;
}

bool JSB_httpUploadCode(JSContext* cx, uint32_t argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* texts[1] = {};
    JSB_CHECK_CONVERSIONS(cx, convertTexts(cx, args, texts));
    HttpLoader::getInstance()->uploadCode(texts[0]);
    args.rval().setUndefined();
    return true;
}

JSBFunctionList jsb_http_functions() {
    static const JSBFunction kFunctions[] = {
        {"get", JSB_httpGet, 2, 7},
        {"post", JSB_httpPost, 3, 7},
        {"uploadCode", JSB_httpUploadCode, 1, 7},
    };
    return jsb_function_list(kFunctions);
}
