#ifndef ZELVO_JSB_PACKAGE_LOADER_H
#define ZELVO_JSB_PACKAGE_LOADER_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object ZPackageLoader; each reaches the one ZPackageLoader. Download
// outcomes come later through the package callbacks.

// addCardRes(name, prefix): downloads prefix + name + ".zip" as a zip package of kind 0. Undefined.
bool JSB_ZPackageLoaderAddCardRes(JSContext* cx, uint32_t argc, JS::Value* vp);
// checkCardRes(name): whether "tmpdir/" + name exists, as a boolean.
bool JSB_ZPackageLoaderCheckCardRes(JSContext* cx, uint32_t argc, JS::Value* vp);
// addMemoryRes(url, kind): downloads the URL as a package of that kind when it holds a ".". Undefined.
bool JSB_ZPackageLoaderAddMemoryRes(JSContext* cx, uint32_t argc, JS::Value* vp);
// unzipRawFileToString(name): the text of the (gzip or plain) file found through the search paths, one
// character per byte up to the first NUL; "" when there is none.
bool JSB_ZPackageLoaderUnzipRawFileToString(JSContext* cx, uint32_t argc, JS::Value* vp);

// The four functions of ZPackageLoader, in definition order.
JSBFunctionList jsb_package_loader_functions();

#endif
