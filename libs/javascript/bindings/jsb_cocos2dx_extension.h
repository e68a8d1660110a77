#ifndef JSB_COCOS2DX_EXTENSION_H
#define JSB_COCOS2DX_EXTENSION_H

// The engine's extension classes and their hand-written parts. What the scripts use of them, the table
// view with its data source and delegate as script objects, comes with the table view; until then both
// callbacks keep their places in the registration order and define nothing.

#include <jsapi.h>

// Registration callback 2.
void register_all_cocos2dx_extension(JSContext* cx, JS::HandleObject global);
// Registration callback 4.
void register_all_cocos2dx_extension_manual(JSContext* cx, JS::HandleObject global);

#endif
