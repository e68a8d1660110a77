#ifndef JSB_COCOS2DX_H
#define JSB_COCOS2DX_H

// The engine classes under "cc", with the engine's script names: cc.Director, cc.Scheduler, cc.Node,
// cc.Layer, cc.Scene, cc.Sprite, cc.LabelTTF, cc.SpriteFrame, cc.SpriteFrameCache, the actions, cc.FileUtils,
// and cc.p / cc.size.
//
// Ownership follows the engine. `create` (and `new`) give an autoreleased native, so an object that
// nothing takes (a parent, the director, a running action, a script `retain`) is destroyed when the frame
// ends. The script object of a native is made once, on first use, and holds no reference to it; when the
// native is destroyed its script object stands for nothing ("Invalid Native Object") and its script
// schedules stop. A script `retain` keeps the native until the matching `release`. (Until the script host
// is the installed script engine, a script object keeps its native until the context goes; see
// jsb_proxy.h.) Points and sizes are plain objects {x, y} and {width, height}. Class objects with a create
// are constructors: `new cc.Node()` is `cc.Node.create()`.

#include <jsapi.h>

// Registration callback 1; needs the "cc" object of registerDefaultClasses.
void register_all_cocos2dx(JSContext* cx, JS::HandleObject global);

#endif
