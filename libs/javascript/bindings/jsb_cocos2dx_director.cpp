// cc.Director and the class of its scheduler, cc.Scheduler (its script schedules come with the engine's
// script extensions).

#include "CCDirector.h"
#include "CCScheduler.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace cocos2d;

namespace {

const JSClass kDirectorClass = {"Director", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                nullptr};
const JSClass kSchedulerClass = {"Scheduler", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                 nullptr};

bool js_cocos2dx_CCDirector_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().set(jsb_proxy_value(cx, CCDirector::sharedDirector()));
    return true;
}

bool js_cocos2dx_CCDirector_getWinSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCDirector* director = jsb_get_native<CCDirector>(cx, args.thisv());
    if (!director) {
        return false;
    }
    args.rval().set(ccsize_to_jsval(cx, director->getWinSize()));
    return true;
}

// The director's operations that take one scene.
template <void (CCDirector::*operation)(CCScene*)>
bool sceneOperation(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCDirector* director = jsb_get_native<CCDirector>(cx, args.thisv());
    CCScene* scene = director ? jsb_get_native<CCScene>(cx, args[0]) : nullptr;
    if (!scene) {
        return false;
    }
    (director->*operation)(scene);
    args.rval().setUndefined();
    return true;
}

// The director's operations without arguments or result.
template <void (CCDirector::*operation)()>
bool plainOperation(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCDirector* director = jsb_get_native<CCDirector>(cx, args.thisv());
    if (!director) {
        return false;
    }
    (director->*operation)();
    args.rval().setUndefined();
    return true;
}

// Ends the process: nothing after it runs, this script included.
bool js_cocos2dx_CCDirector_end(JSContext* cx, unsigned argc, JS::Value* vp) {
    return plainOperation<&CCDirector::end>(cx, argc, vp);
}

bool js_cocos2dx_CCDirector_getRunningScene(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCDirector* director = jsb_get_native<CCDirector>(cx, args.thisv());
    if (!director) {
        return false;
    }
    args.rval().set(jsb_proxy_value(cx, director->getRunningScene()));
    return true;
}

bool js_cocos2dx_CCDirector_getScheduler(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCDirector* director = jsb_get_native<CCDirector>(cx, args.thisv());
    if (!director) {
        return false;
    }
    args.rval().set(jsb_proxy_value(cx, director->getScheduler()));
    return true;
}

const JSFunctionSpec kDirectorMethods[] = {
    JS_FN("getWinSize", js_cocos2dx_CCDirector_getWinSize, 0, JSB_METHOD_ATTRS),
    JS_FN("runWithScene", sceneOperation<&CCDirector::runWithScene>, 1, JSB_METHOD_ATTRS),
    JS_FN("replaceScene", sceneOperation<&CCDirector::replaceScene>, 1, JSB_METHOD_ATTRS),
    JS_FN("pushScene", sceneOperation<&CCDirector::pushScene>, 1, JSB_METHOD_ATTRS),
    JS_FN("popScene", plainOperation<&CCDirector::popScene>, 0, JSB_METHOD_ATTRS),
    JS_FN("getRunningScene", js_cocos2dx_CCDirector_getRunningScene, 0, JSB_METHOD_ATTRS),
    JS_FN("pause", plainOperation<&CCDirector::pause>, 0, JSB_METHOD_ATTRS),
    JS_FN("resume", plainOperation<&CCDirector::resume>, 0, JSB_METHOD_ATTRS),
    JS_FN("end", js_cocos2dx_CCDirector_end, 0, JSB_METHOD_ATTRS),
    JS_FN("getScheduler", js_cocos2dx_CCDirector_getScheduler, 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kDirectorStatics[] = {
    JS_FN("getInstance", js_cocos2dx_CCDirector_getInstance, 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void jsb_register_director(JSContext* cx, JS::HandleObject cc) {
    jsb_define_class(cx, cc, nullptr,
                     {&kDirectorClass, &typeid(CCDirector), nullptr, 0, kDirectorMethods, kDirectorStatics});
    jsb_define_class(cx, cc, nullptr, {&kSchedulerClass, &typeid(CCScheduler), nullptr, 0, nullptr, nullptr});
}
