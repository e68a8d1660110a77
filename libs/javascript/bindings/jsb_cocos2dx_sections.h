#ifndef JSB_COCOS2DX_SECTIONS_H
#define JSB_COCOS2DX_SECTIONS_H

// The parts of register_all_cocos2dx, each defining its classes on the "cc" object.

#include <jsapi.h>

void jsb_register_director(JSContext* cx, JS::HandleObject cc);
// Returns cc.Node.prototype, or null.
JSObject* jsb_register_nodes(JSContext* cx, JS::HandleObject cc);
void jsb_register_sprites(JSContext* cx, JS::HandleObject cc, JS::HandleObject nodePrototype);
void jsb_register_sprite_frames(JSContext* cx, JS::HandleObject cc);
void jsb_register_actions(JSContext* cx, JS::HandleObject cc);
void jsb_register_file_utils(JSContext* cx, JS::HandleObject cc);

#endif
