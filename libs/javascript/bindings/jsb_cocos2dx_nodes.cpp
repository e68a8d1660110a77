// cc.Node and the node classes cc.Layer and cc.Scene.

#include <js/Conversions.h>

#include "actions/CCAction.h"
#include "base_nodes/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_accessors.h"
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

// The node's properties, each read and written through one function.
JS::Value position(JSContext* cx, CCNode* node) {
    return ccpoint_to_jsval(cx, node->getPosition());
}
void setPosition(CCNode* node, const CCPoint& position) {
    node->setPosition(position);
}
JS::Value anchorPoint(JSContext* cx, CCNode* node) {
    return ccpoint_to_jsval(cx, node->getAnchorPoint());
}
void setAnchorPoint(CCNode* node, const CCPoint& anchor) {
    node->setAnchorPoint(anchor);
}
JS::Value contentSize(JSContext* cx, CCNode* node) {
    return ccsize_to_jsval(cx, node->getContentSize());
}
void setContentSize(CCNode* node, const CCSize& size) {
    node->setContentSize(size);
}
JS::Value scale(JSContext*, CCNode* node) {
    return JS::NumberValue(node->getScale());
}
void setScale(CCNode* node, const float& scale) {
    node->setScale(scale);
}
JS::Value visible(JSContext*, CCNode* node) {
    return JS::BooleanValue(node->isVisible());
}
void setVisible(CCNode* node, const bool& visible) {
    node->setVisible(visible);
}
JS::Value tag(JSContext* cx, CCNode* node) {
    return int_to_jsval(cx, node->getTag());
}
void setTag(CCNode* node, const int& tag) {
    node->setTag(tag);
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
    JS_FN("setPosition", (jsb_setter<CCNode, CCPoint, jsb_point_arguments, setPosition>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getPosition", (jsb_getter<CCNode, position>), 0, JSB_METHOD_ATTRS),
    JS_FN("setAnchorPoint", (jsb_setter<CCNode, CCPoint, jsb_point_arguments, setAnchorPoint>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getAnchorPoint", (jsb_getter<CCNode, anchorPoint>), 0, JSB_METHOD_ATTRS),
    JS_FN("setContentSize", (jsb_setter<CCNode, CCSize, jsb_size_arguments, setContentSize>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getContentSize", (jsb_getter<CCNode, contentSize>), 0, JSB_METHOD_ATTRS),
    JS_FN("setScale", (jsb_setter<CCNode, float, jsb_one_argument<float, jsval_to_float>, setScale>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getScale", (jsb_getter<CCNode, scale>), 0, JSB_METHOD_ATTRS),
    JS_FN("setVisible", (jsb_setter<CCNode, bool, jsb_one_argument<bool, jsval_to_boolean>, setVisible>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("isVisible", (jsb_getter<CCNode, visible>), 0, JSB_METHOD_ATTRS),
    JS_FN("setTag", (jsb_setter<CCNode, int, jsb_one_argument<int, jsval_to_int>, setTag>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getTag", (jsb_getter<CCNode, tag>), 0, JSB_METHOD_ATTRS),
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
