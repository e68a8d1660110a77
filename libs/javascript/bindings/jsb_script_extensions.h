#ifndef JSB_SCRIPT_EXTENSIONS_H
#define JSB_SCRIPT_EXTENSIONS_H

// The engine's hand-written script extensions: script schedules and retain/release.

#include <list>
#include <vector>

#include <jsapi.h>

#include "cocoa/CCObject.h"

namespace cocos2d {
class CCScheduler;
}

// One script schedule: the scheduler's target that calls one script function with `this` set to one
// script object (a node's schedule, or the target given to the scheduler) and the delta time.
//
// Every wrapper the bindings make is entered in two tables: `_schedFunc_target_ht` under its function
// and `_schedObj_target_ht` under its object, each entry a list of wrappers. The scheduler holds the
// only reference to a wrapper, so a wrapper lives while it is scheduled and leaves both tables when it
// goes (its repeats done) or is unscheduled by the bindings: a schedule made while its callback still
// runs makes a new wrapper.
//
// A wrapper made by a node's schedule functions runs only while the node is running (in the running
// scene), as the node's own schedules do; the scheduler's paused flag decides for the others. When the
// native behind the object is destroyed, the object's wrappers are unscheduled. When the script context
// goes, every wrapper stops and lets go of its script values: none calls into a context that is gone,
// also those that removeAllTargets left scheduled.
class JSScheduleWrapper : public cocos2d::CCObject {
public:
    enum Kind {
        kSelector,  // scheduleFunc on a timer
        kUpdate,    // update on every tick
    };

    // A new wrapper with one reference (for the scheduler to take over), in neither table yet.
    JSScheduleWrapper(JSContext* cx, JS::HandleObject function, JS::HandleObject target, Kind kind,
                      cocos2d::CCScheduler* scheduler, bool followsNode);
    ~JSScheduleWrapper() override;

    void scheduleFunc(float dt);
    void update(float dt) override;

    Kind getKind() const { return m_kind; }
    cocos2d::CCScheduler* getScheduler() const { return m_scheduler; }
    JSObject* getFunction() const { return m_function.initialized() ? m_function.get() : nullptr; }
    JSObject* getTarget() const { return m_target.initialized() ? m_target.get() : nullptr; }

    // Enters the wrapper under its function and its object; false, with the error reported, when the
    // engine has no memory for it.
    bool addToTables(JSContext* cx);
    // Takes the wrapper out of both tables, then out of the scheduler.
    void unschedule();

    // The wrappers entered under a script function or a script object, in the order they were entered.
    static std::vector<JSScheduleWrapper*> getTargetsForFunction(JSObject* function);
    static std::vector<JSScheduleWrapper*> getTargetsForObject(JSObject* target);
    // The object's wrapper of that kind (and, for timers, that function) in the tables, or null.
    static JSScheduleWrapper* find(JSObject* target, JSObject* function, Kind kind);
    // Empties both tables without unscheduling anything.
    static void removeAllTargets();
    // Empties both tables and unschedules every wrapper, also one whose callback is running (it goes
    // when that callback returns). The script context stays.
    static void removeAndUnscheduleAllTargets();
    // Unschedules every wrapper whose object is `target`, listed or not.
    static void unscheduleAllForObject(JSObject* target);
    // The context is about to go: every wrapper is unscheduled and lets go of its script values.
    static void releaseAllForContext();
    // Pauses the wrappers of nodes that are not running and resumes those of nodes that are; runs on
    // every tick before the timers.
    static void followNodes();

    // Where a wrapper stands in one lookup by script object.
    struct Place {
        mozilla::HashNumber hash = 0;
        std::list<JSScheduleWrapper*>::iterator position;
        bool entered = false;
    };

private:
    void call(float dt);
    void leaveTables();

    JS::PersistentRootedObject m_function;
    JS::PersistentRootedObject m_target;
    Kind m_kind;
    // The node's or the one the script named: schedulers that scripts reach are the director's, which is
    // never destroyed.
    cocos2d::CCScheduler* m_scheduler;
    bool m_followsNode;
    Place m_underFunction;  // entered while the wrapper is in the tables
    Place m_underObject;    // entered from addToTables while the wrapper holds its object
    std::list<JSScheduleWrapper*>::iterator m_position;  // among every wrapper
};

// Registration callback 3: the schedule functions (schedule, scheduleOnce, unschedule, scheduleUpdate,
// unscheduleUpdate) and retain/release on cc.Node, retain/release on cc.Action, scheduleCallbackForTarget
// and unscheduleCallbackForTarget on cc.Scheduler, and cc.REPEAT_FOREVER. Needs register_all_cocos2dx.
void register_cocos2dx_js_extensions(JSContext* cx, JS::HandleObject global);

#endif
