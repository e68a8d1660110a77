#include "jsb_cocos2dx.h"

#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"

using cocos2d::CCPoint;
using cocos2d::CCSize;

namespace {

bool js_cocos2dx_ccp(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    float x = 0;
    float y = 0;
    bool ok = jsval_to_float(cx, args[0], &x);
    ok &= jsval_to_float(cx, args[1], &y);
    JSB_CHECK_CONVERSIONS(cx, ok);
    args.rval().set(ccpoint_to_jsval(cx, CCPoint(x, y)));
    return true;
}

bool js_cocos2dx_ccsize(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    float width = 0;
    float height = 0;
    bool ok = jsval_to_float(cx, args[0], &width);
    ok &= jsval_to_float(cx, args[1], &height);
    JSB_CHECK_CONVERSIONS(cx, ok);
    args.rval().set(ccsize_to_jsval(cx, CCSize(width, height)));
    return true;
}

}  // namespace

void register_all_cocos2dx(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject cc(cx, jsb_get_namespace(cx, global, "cc"));
    if (!cc) {
        return;
    }
    JS_DefineFunction(cx, cc, "p", js_cocos2dx_ccp, 2, JSB_METHOD_ATTRS);
    JS_DefineFunction(cx, cc, "size", js_cocos2dx_ccsize, 2, JSB_METHOD_ATTRS);
    jsb_register_director(cx, cc);
    JS::RootedObject node(cx, jsb_register_nodes(cx, cc));
    if (node) {
        jsb_register_sprites(cx, cc, node);
    }
    jsb_register_sprite_frames(cx, cc);
    jsb_register_actions(cx, cc);
    jsb_register_file_utils(cx, cc);
}
