#ifndef JSB_SYSTEM_H
#define JSB_SYSTEM_H

#include <jsapi.h>

// Registration callback 8: "sys" with "localStorage" (getItem, setItem, removeItem, clear) over the
// store of LocalStorage.h. Keys and values are texts; getItem gives null for a missing key.
void jsb_register_system(JSContext* cx, JS::HandleObject global);

#endif
