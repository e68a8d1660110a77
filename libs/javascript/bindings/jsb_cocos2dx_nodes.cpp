// cc.Node and the node classes cc.Layer and cc.Scene.

#include <js/Conversions.h>

#include "actions/CCAction.h"
#include "base_nodes/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace cocos2d;

namespace {

const JSClass kNodeClass = {"Node", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kLayerClass = {"Layer", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kSceneClass = {"Scene", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

template <class T>
bool js_cocos2dx_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    return jsb_return_created(cx, JS::CallArgsFromVp(argc, vp), T::create());
}

// A point given as one {x, y} or as x and y.
bool pointArguments(JSContext* cx, const JS::CallArgs& args, CCPoint* point) {
    JSB_CHECK_ARGC_RANGE(cx, args.length(), 1, 2);
    if (args.length() == 1) {
        JSB_CHECK_CONVERSIONS(cx, jsval_to_ccpoint(cx, args[0], point));
        return true;
    }
    bool ok = jsval_to_float(cx, args[0], &point->x);
    ok &= jsval_to_float(cx, args[1], &point->y);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return true;
}

// A size given as one {width, height} or as width and height.
bool sizeArguments(JSContext* cx, const JS::CallArgs& args, CCSize* size) {
    JSB_CHECK_ARGC_RANGE(cx, args.length(), 1, 2);
    if (args.length() == 1) {
        JSB_CHECK_CONVERSIONS(cx, jsval_to_ccsize(cx, args[0], size));
        return true;
    }
    bool ok = jsval_to_float(cx, args[0], &size->width);
    ok &= jsval_to_float(cx, args[1], &size->height);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return true;
}

bool js_cocos2dx_CCNode_addChild(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 3);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int zOrder = 0;
    int tag = 0;
    bool ok = argc < 2 || jsval_to_int(cx, args[1], &zOrder);
    ok &= argc < 3 || jsval_to_int(cx, args[2], &tag);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    CCNode* child = node ? jsb_get_native<CCNode>(cx, args[0]) : nullptr;
    if (!child) {
        return false;
    }
    if (argc == 1) {
        node->addChild(child);
    } else if (argc == 2) {
        node->addChild(child, zOrder);
    } else {
        node->addChild(child, zOrder, tag);
    }
    args.rval().setUndefined();
    return true;
}

// removeChild(child, cleanup = true)
bool js_cocos2dx_CCNode_removeChild(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const bool cleanup = argc < 2 || JS::ToBoolean(args[1]);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    CCNode* child = node ? jsb_get_native<CCNode>(cx, args[0]) : nullptr;
    if (!child) {
        return false;
    }
    node->removeChild(child, cleanup);
    args.rval().setUndefined();
    return true;
}

// removeFromParent(cleanup = true)
bool js_cocos2dx_CCNode_removeFromParent(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 0, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const bool cleanup = argc < 1 || JS::ToBoolean(args[0]);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->removeFromParentAndCleanup(cleanup);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_getChildByTag(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int tag = 0;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_int(cx, args[0], &tag));
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    args.rval().set(jsb_proxy_value(cx, node->getChildByTag(tag)));
    return true;
}

bool js_cocos2dx_CCNode_setPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCPoint position;
    if (!pointArguments(cx, args, &position)) {
        return false;
    }
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setPosition(position);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_setAnchorPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCPoint anchor;
    if (!pointArguments(cx, args, &anchor)) {
        return false;
    }
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setAnchorPoint(anchor);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_setContentSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCSize size;
    if (!sizeArguments(cx, args, &size)) {
        return false;
    }
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setContentSize(size);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_setScale(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    float scale = 0;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_float(cx, args[0], &scale));
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setScale(scale);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_setVisible(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setVisible(JS::ToBoolean(args[0]));
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_setTag(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int tag = 0;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_int(cx, args[0], &tag));
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    node->setTag(tag);
    args.rval().setUndefined();
    return true;
}

// The getters: each a value of the node turned into a script value.
template <JS::Value (*read)(JSContext*, CCNode*)>
bool getter(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    args.rval().set(read(cx, node));
    return true;
}

JS::Value position(JSContext* cx, CCNode* node) {
    return ccpoint_to_jsval(cx, node->getPosition());
}
JS::Value anchorPoint(JSContext* cx, CCNode* node) {
    return ccpoint_to_jsval(cx, node->getAnchorPoint());
}
JS::Value contentSize(JSContext* cx, CCNode* node) {
    return ccsize_to_jsval(cx, node->getContentSize());
}
JS::Value scale(JSContext*, CCNode* node) {
    return JS::NumberValue(node->getScale());
}
JS::Value visible(JSContext*, CCNode* node) {
    return JS::BooleanValue(node->isVisible());
}
JS::Value tag(JSContext* cx, CCNode* node) {
    return int_to_jsval(cx, node->getTag());
}

// Gives the action back, as the engine's runAction does.
bool js_cocos2dx_CCNode_runAction(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    CCAction* action = node ? jsb_get_native<CCAction>(cx, args[0]) : nullptr;
    if (!action) {
        return false;
    }
    node->runAction(action);
    args.rval().set(args[0]);
    return true;
}

const JSFunctionSpec kNodeMethods[] = {
    JS_FN("addChild", js_cocos2dx_CCNode_addChild, 1, JSB_METHOD_ATTRS),
    JS_FN("removeChild", js_cocos2dx_CCNode_removeChild, 1, JSB_METHOD_ATTRS),
    JS_FN("removeFromParent", js_cocos2dx_CCNode_removeFromParent, 0, JSB_METHOD_ATTRS),
    JS_FN("getChildByTag", js_cocos2dx_CCNode_getChildByTag, 1, JSB_METHOD_ATTRS),
    JS_FN("setPosition", js_cocos2dx_CCNode_setPosition, 1, JSB_METHOD_ATTRS),
    JS_FN("getPosition", getter<position>, 0, JSB_METHOD_ATTRS),
    JS_FN("setAnchorPoint", js_cocos2dx_CCNode_setAnchorPoint, 1, JSB_METHOD_ATTRS),
    JS_FN("getAnchorPoint", getter<anchorPoint>, 0, JSB_METHOD_ATTRS),
    JS_FN("setContentSize", js_cocos2dx_CCNode_setContentSize, 1, JSB_METHOD_ATTRS),
    JS_FN("getContentSize", getter<contentSize>, 0, JSB_METHOD_ATTRS),
    JS_FN("setScale", js_cocos2dx_CCNode_setScale, 1, JSB_METHOD_ATTRS),
    JS_FN("getScale", getter<scale>, 0, JSB_METHOD_ATTRS),
    JS_FN("setVisible", js_cocos2dx_CCNode_setVisible, 1, JSB_METHOD_ATTRS),
    JS_FN("isVisible", getter<visible>, 0, JSB_METHOD_ATTRS),
    JS_FN("setTag", js_cocos2dx_CCNode_setTag, 1, JSB_METHOD_ATTRS),
    JS_FN("getTag", getter<tag>, 0, JSB_METHOD_ATTRS),
    JS_FN("runAction", js_cocos2dx_CCNode_runAction, 1, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

JSObject* jsb_register_nodes(JSContext* cx, JS::HandleObject cc) {
    JS::RootedObject node(cx, jsb_define_class(cx, cc, nullptr,
                                               {&kNodeClass, &typeid(CCNode), js_cocos2dx_create<CCNode>, 0,
                                                kNodeMethods, nullptr}));
    if (!node) {
        return nullptr;
    }
    jsb_define_class(cx, cc, node,
                     {&kLayerClass, &typeid(CCLayer), js_cocos2dx_create<CCLayer>, 0, nullptr, nullptr});
    jsb_define_class(cx, cc, node,
                     {&kSceneClass, &typeid(CCScene), js_cocos2dx_create<CCScene>, 0, nullptr, nullptr});
    return node;
}
