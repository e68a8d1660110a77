#include "jsb_script_extensions.h"

#include <algorithm>
#include <unordered_map>

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "CCScheduler.h"
#include "ScriptingCore.h"
#include "actions/CCAction.h"
#include "base_nodes/CCNode.h"
#include "js_manual_conversions.h"
#include "jsb_accessors.h"
#include "jsb_class.h"
#include "jsb_frame.h"
#include "jsb_proxy.h"

using namespace cocos2d;

namespace {

// Wrappers under a script object, each list in the order of entry. The collector moves objects, so an
// object is found by the engine's stable hash of a cell and told apart by identity; each key is rooted by
// the wrappers entered under it.
class WrapperIndex {
public:
    typedef JSObject* (JSScheduleWrapper::*Key)() const;

    explicit WrapperIndex(Key key) : m_key(key) {}

    void enter(JSScheduleWrapper* wrapper, JSScheduleWrapper::Place& place) {
        place.hash = js::MovableCellHasher<JSObject*>::hash((wrapper->*m_key)());
        std::list<JSScheduleWrapper*>& list = m_lists[place.hash];
        place.position = list.insert(list.end(), wrapper);
        place.entered = true;
    }

    void leave(JSScheduleWrapper::Place& place) {
        if (!place.entered) {
            return;
        }
        auto it = m_lists.find(place.hash);
        it->second.erase(place.position);
        if (it->second.empty()) {
            m_lists.erase(it);
        }
        place.entered = false;
    }

    // The list that holds the wrappers under key, and those under any other object of its hash; null
    // when there is none.
    const std::list<JSScheduleWrapper*>* listOf(JSObject* key) const {
        if (!key || !js::MovableCellHasher<JSObject*>::hasHash(key)) {
            return nullptr;
        }
        auto it = m_lists.find(js::MovableCellHasher<JSObject*>::hash(key));
        return it == m_lists.end() ? nullptr : &it->second;
    }

    std::vector<JSScheduleWrapper*> find(JSObject* key) const {
        std::vector<JSScheduleWrapper*> found;
        if (const std::list<JSScheduleWrapper*>* list = listOf(key)) {
            for (JSScheduleWrapper* wrapper : *list) {
                if ((wrapper->*m_key)() == key) {
                    found.push_back(wrapper);
                }
            }
        }
        return found;
    }

private:
    Key m_key;
    std::unordered_map<mozilla::HashNumber, std::list<JSScheduleWrapper*>> m_lists;
};

// Never destroyed: wrappers may still go during static destruction.
WrapperIndex& _schedFunc_target_ht = *new WrapperIndex(&JSScheduleWrapper::getFunction);
// Every wrapper that holds its object, in the tables or not: the object's table is the part of it whose
// wrappers are under their function too.
WrapperIndex& _schedObj_target_ht = *new WrapperIndex(&JSScheduleWrapper::getTarget);
std::list<JSScheduleWrapper*>& s_wrappers = *new std::list<JSScheduleWrapper*>();

// Unschedules the wrappers one by one; each may be destroyed by its unscheduling.
void unscheduleAll(const std::vector<JSScheduleWrapper*>& wrappers) {
    for (JSScheduleWrapper* wrapper : wrappers) {
        wrapper->retain();
    }
    for (JSScheduleWrapper* wrapper : wrappers) {
        wrapper->unschedule();
        wrapper->release();
    }
}

// Before the timers of every tick, pauses the schedules of nodes that are not running and resumes those
// of nodes that are. One per scheduler that holds such schedules.
class NodeFollower : public CCObject {
public:
    static void attach(CCScheduler* scheduler) {
        static NodeFollower* follower = new NodeFollower();
        scheduler->scheduleUpdateForTarget(follower, kCCPrioritySystem + 1, false);
    }
    void update(float) override { JSScheduleWrapper::followNodes(); }
};

}  // namespace

JSScheduleWrapper::JSScheduleWrapper(JSContext* cx, JS::HandleObject function, JS::HandleObject target,
                                     Kind kind, CCScheduler* scheduler, bool followsNode)
    : m_function(cx, function),
      m_target(cx, target),
      m_kind(kind),
      m_scheduler(scheduler),
      m_followsNode(followsNode),
      m_position(s_wrappers.insert(s_wrappers.end(), this)) {
    if (followsNode) {
        NodeFollower::attach(scheduler);
    }
}

JSScheduleWrapper::~JSScheduleWrapper() {
    leaveTables();
    _schedObj_target_ht.leave(m_underObject);
    s_wrappers.erase(m_position);
}

void JSScheduleWrapper::scheduleFunc(float dt) {
    call(dt);
}

void JSScheduleWrapper::update(float dt) {
    call(dt);
}

void JSScheduleWrapper::call(float dt) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx || !m_function.initialized()) {
        return;
    }
    JS::RootedValue function(cx, JS::ObjectValue(*m_function.get()));
    JS::RootedObject target(cx, m_target);
    JS::RootedValueArray<1> arguments(cx);
    arguments[0].setNumber(dt);
    JS::RootedValue result(cx);
    if (!JS_CallFunctionValue(cx, target, function, arguments, &result)) {
        ScriptingCore::reportPendingException(cx);
    }
}

bool JSScheduleWrapper::addToTables(JSContext* cx) {
    if (!js::MovableCellHasher<JSObject*>::ensureHash(m_function.get()) ||
        !js::MovableCellHasher<JSObject*>::ensureHash(m_target.get())) {
        JS_ReportOutOfMemory(cx);
        return false;
    }
    _schedFunc_target_ht.enter(this, m_underFunction);
    _schedObj_target_ht.enter(this, m_underObject);
    return true;
}

void JSScheduleWrapper::leaveTables() {
    _schedFunc_target_ht.leave(m_underFunction);
}

void JSScheduleWrapper::unschedule() {
    leaveTables();
    m_scheduler->unscheduleAllForTarget(this);
}

std::vector<JSScheduleWrapper*> JSScheduleWrapper::getTargetsForFunction(JSObject* function) {
    return _schedFunc_target_ht.find(function);
}

std::vector<JSScheduleWrapper*> JSScheduleWrapper::getTargetsForObject(JSObject* target) {
    std::vector<JSScheduleWrapper*> listed = _schedObj_target_ht.find(target);
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [](JSScheduleWrapper* wrapper) { return !wrapper->m_underFunction.entered; }),
                 listed.end());
    return listed;
}

JSScheduleWrapper* JSScheduleWrapper::find(JSObject* target, JSObject* function, Kind kind) {
    const std::list<JSScheduleWrapper*>* shorter = _schedObj_target_ht.listOf(target);
    if (!shorter) {
        return nullptr;
    }
    // One object may hold the schedules of many functions, and one function those of many objects.
    if (kind == kSelector) {
        const std::list<JSScheduleWrapper*>* underFunction = _schedFunc_target_ht.listOf(function);
        if (!underFunction) {
            return nullptr;
        }
        if (underFunction->size() < shorter->size()) {
            shorter = underFunction;
        }
    }
    auto found = std::find_if(shorter->begin(), shorter->end(), [&](JSScheduleWrapper* wrapper) {
        return wrapper->m_underFunction.entered && wrapper->m_kind == kind &&
               wrapper->getTarget() == target && (kind == kUpdate || wrapper->getFunction() == function);
    });
    return found == shorter->end() ? nullptr : *found;
}

void JSScheduleWrapper::removeAllTargets() {
    for (JSScheduleWrapper* wrapper : s_wrappers) {
        wrapper->leaveTables();
    }
}

void JSScheduleWrapper::removeAndUnscheduleAllTargets() {
    // Emptied before anything is unscheduled: each wrapper that goes leaves the tables itself.
    removeAllTargets();
    // Every wrapper the bindings made, not only the listed ones: removeAllTargets may have left some
    // scheduled outside the tables.
    unscheduleAll(std::vector<JSScheduleWrapper*>(s_wrappers.begin(), s_wrappers.end()));
}

void JSScheduleWrapper::unscheduleAllForObject(JSObject* target) {
    unscheduleAll(_schedObj_target_ht.find(target));
}

void JSScheduleWrapper::releaseAllForContext() {
    removeAllTargets();
    // Inert first, so that nothing an unscheduling sets off reaches a script value.
    for (JSScheduleWrapper* wrapper : s_wrappers) {
        _schedObj_target_ht.leave(wrapper->m_underObject);
        wrapper->m_function.reset();
        wrapper->m_target.reset();
    }
    unscheduleAll(std::vector<JSScheduleWrapper*>(s_wrappers.begin(), s_wrappers.end()));
}

void JSScheduleWrapper::followNodes() {
    for (JSScheduleWrapper* wrapper : s_wrappers) {
        if (!wrapper->m_followsNode || !wrapper->m_target.initialized()) {
            continue;
        }
        CCNode* node = dynamic_cast<CCNode*>(jsb_get_native_object(wrapper->m_target));
        if (node && node->isRunning()) {
            wrapper->m_scheduler->resumeTarget(wrapper);
        } else {
            wrapper->m_scheduler->pauseTarget(wrapper);
        }
    }
}

namespace {

// A callable object, as the schedule functions take their callback.
bool jsval_to_function(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out) {
    JSB_PRECONDITION2(v.isObject() && JS::IsCallable(&v.toObject()), cx, "Error processing arguments");
    out.set(&v.toObject());
    return true;
}

// A new wrapper in both tables, with one reference for the scheduler to take over; null, with the error
// reported, when the engine has no memory for it.
JSScheduleWrapper* newWrapper(JSContext* cx, JS::HandleObject function, JS::HandleObject target,
                              JSScheduleWrapper::Kind kind, CCScheduler* scheduler, bool followsNode) {
    auto* wrapper = new JSScheduleWrapper(cx, function, target, kind, scheduler, followsNode);
    if (!wrapper->addToTables(cx)) {
        wrapper->release();
        return nullptr;
    }
    return wrapper;
}

// Scheduling a function that the object has scheduled already only changes its timing, as the scheduler
// does for a selector.
bool scheduleTimer(JSContext* cx, CCScheduler* scheduler, JS::HandleObject target, JS::HandleObject function,
                   float interval, unsigned int repeat, float delay, bool paused, bool followsNode) {
    const SEL_SCHEDULE selector = schedule_selector(JSScheduleWrapper::scheduleFunc);
    if (JSScheduleWrapper* existing =
            JSScheduleWrapper::find(target, function, JSScheduleWrapper::kSelector)) {
        scheduler->scheduleSelector(selector, existing, interval, repeat, delay, paused);
        return true;
    }
    JSScheduleWrapper* wrapper =
        newWrapper(cx, function, target, JSScheduleWrapper::kSelector, scheduler, followsNode);
    if (!wrapper) {
        return false;
    }
    scheduler->scheduleSelector(selector, wrapper, interval, repeat, delay, paused);
    wrapper->release();
    return true;
}

void unscheduleTimer(JSObject* target, JSObject* function) {
    if (JSScheduleWrapper* wrapper =
            JSScheduleWrapper::find(target, function, JSScheduleWrapper::kSelector)) {
        wrapper->unschedule();
    }
}

// schedule(callback, interval = 0, repeat = cc.REPEAT_FOREVER, delay = 0)
bool js_cocos2dx_CCNode_schedule(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 4);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject function(cx);
    float interval = 0;
    int32_t repeat = static_cast<int32_t>(kCCRepeatForever);
    float delay = 0;
    bool ok = jsval_to_function(cx, args[0], &function);
    ok &= argc < 2 || jsval_to_float(cx, args[1], &interval);
    ok &= argc < 3 || jsval_to_int32(cx, args[2], &repeat);
    ok &= argc < 4 || jsval_to_float(cx, args[3], &delay);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    JS::RootedObject target(cx, &args.thisv().toObject());
    if (!scheduleTimer(cx, node->getScheduler(), target, function, interval,
                       static_cast<unsigned int>(repeat), delay, !node->isRunning(), true)) {
        return false;
    }
    args.rval().setUndefined();
    return true;
}

// scheduleOnce(callback, delay = 0)
bool js_cocos2dx_CCNode_scheduleOnce(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject function(cx);
    float delay = 0;
    bool ok = jsval_to_function(cx, args[0], &function);
    ok &= argc < 2 || jsval_to_float(cx, args[1], &delay);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    JS::RootedObject target(cx, &args.thisv().toObject());
    if (!scheduleTimer(cx, node->getScheduler(), target, function, 0, 0, delay, !node->isRunning(), true)) {
        return false;
    }
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCNode_unschedule(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject function(cx);
    JSB_CHECK_CONVERSIONS(cx, jsval_to_function(cx, args[0], &function));
    if (!jsb_get_native<CCNode>(cx, args.thisv())) {
        return false;
    }
    unscheduleTimer(&args.thisv().toObject(), function);
    args.rval().setUndefined();
    return true;
}

// Calls the node's script `update` as it is now; a node without one schedules nothing.
bool js_cocos2dx_CCNode_scheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCNode* node = jsb_get_native<CCNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    // Reading `update` may run a getter that lets the node go; then it goes at the end, and its schedules
    // with it.
    KeepAlive keepNode(node);
    JS::RootedObject target(cx, &args.thisv().toObject());
    JS::RootedValue update(cx);
    if (!JS_GetProperty(cx, target, "update", &update)) {
        return false;
    }
    args.rval().setUndefined();
    if (!update.isObject() || !JS::IsCallable(&update.toObject()) ||
        JSScheduleWrapper::find(target, nullptr, JSScheduleWrapper::kUpdate)) {
        return true;
    }
    JS::RootedObject function(cx, &update.toObject());
    CCScheduler* scheduler = node->getScheduler();
    JSScheduleWrapper* wrapper =
        newWrapper(cx, function, target, JSScheduleWrapper::kUpdate, scheduler, true);
    if (!wrapper) {
        return false;
    }
    scheduler->scheduleUpdateForTarget(wrapper, 0, !node->isRunning());
    wrapper->release();
    return true;
}

bool js_cocos2dx_CCNode_unscheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!jsb_get_native<CCNode>(cx, args.thisv())) {
        return false;
    }
    if (JSScheduleWrapper* wrapper =
            JSScheduleWrapper::find(&args.thisv().toObject(), nullptr, JSScheduleWrapper::kUpdate)) {
        wrapper->unschedule();
    }
    args.rval().setUndefined();
    return true;
}

// scheduleCallbackForTarget(target, callback, interval = 0, repeat = cc.REPEAT_FOREVER, delay = 0,
// paused = false)
bool js_cocos2dx_CCScheduler_scheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 2, 6);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject function(cx);
    float interval = 0;
    int32_t repeat = static_cast<int32_t>(kCCRepeatForever);
    float delay = 0;
    bool ok = args[0].isObject();
    ok &= jsval_to_function(cx, args[1], &function);
    ok &= argc < 3 || jsval_to_float(cx, args[2], &interval);
    ok &= argc < 4 || jsval_to_int32(cx, args[3], &repeat);
    ok &= argc < 5 || jsval_to_float(cx, args[4], &delay);
    JSB_CHECK_CONVERSIONS(cx, ok);
    const bool paused = argc >= 6 && JS::ToBoolean(args[5]);
    CCScheduler* scheduler = jsb_get_native<CCScheduler>(cx, args.thisv());
    if (!scheduler) {
        return false;
    }
    JS::RootedObject target(cx, &args[0].toObject());
    if (!scheduleTimer(cx, scheduler, target, function, interval, static_cast<unsigned int>(repeat), delay,
                       paused, false)) {
        return false;
    }
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_CCScheduler_unscheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject function(cx);
    bool ok = args[0].isObject();
    ok &= jsval_to_function(cx, args[1], &function);
    JSB_CHECK_CONVERSIONS(cx, ok);
    if (!jsb_get_native<CCScheduler>(cx, args.thisv())) {
        return false;
    }
    unscheduleTimer(&args[0].toObject(), function);
    args.rval().setUndefined();
    return true;
}

// The engine's reference counting: a retained native outlives what the engine does with it until the
// matching release.
void retainObject(CCObject* native) {
    native->retain();
}
void releaseObject(CCObject* native) {
    native->release();
}

const JSFunctionSpec kReferenceMethods[] = {
    JS_FN("retain", (jsb_call<CCObject, retainObject>), 0, JSB_METHOD_ATTRS),
    JS_FN("release", (jsb_call<CCObject, releaseObject>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kNodeMethods[] = {
    JS_FN("schedule", js_cocos2dx_CCNode_schedule, 1, JSB_METHOD_ATTRS),
    JS_FN("scheduleOnce", js_cocos2dx_CCNode_scheduleOnce, 1, JSB_METHOD_ATTRS),
    JS_FN("unschedule", js_cocos2dx_CCNode_unschedule, 1, JSB_METHOD_ATTRS),
    JS_FN("scheduleUpdate", js_cocos2dx_CCNode_scheduleUpdate, 0, JSB_METHOD_ATTRS),
    JS_FN("unscheduleUpdate", js_cocos2dx_CCNode_unscheduleUpdate, 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kSchedulerMethods[] = {
    JS_FN("scheduleCallbackForTarget", js_cocos2dx_CCScheduler_scheduleCallbackForTarget, 2, JSB_METHOD_ATTRS),
    JS_FN("unscheduleCallbackForTarget", js_cocos2dx_CCScheduler_unscheduleCallbackForTarget, 2, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void register_cocos2dx_js_extensions(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject node(cx, jsb_find_prototype(typeid(CCNode)));
    JS::RootedObject action(cx, jsb_find_prototype(typeid(CCAction)));
    JS::RootedObject scheduler(cx, jsb_find_prototype(typeid(CCScheduler)));
    JS::RootedObject cc(cx, jsb_get_namespace(cx, global, "cc"));
    if (!node || !action || !scheduler || !cc) {
        return;
    }
    JS_DefineFunctions(cx, node, kNodeMethods);
    JS_DefineFunctions(cx, node, kReferenceMethods);
    JS_DefineFunctions(cx, action, kReferenceMethods);
    JS_DefineFunctions(cx, scheduler, kSchedulerMethods);
    JS::RootedValue forever(cx, JS::NumberValue(kCCRepeatForever));
    JS_DefineProperty(cx, cc, "REPEAT_FOREVER", forever,
                      JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
}
