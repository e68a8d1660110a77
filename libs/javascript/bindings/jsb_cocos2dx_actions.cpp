// The actions: cc.Action, cc.ActionInterval and cc.MoveTo, cc.FadeIn, cc.FadeOut, cc.Sequence,
// cc.RepeatForever.

#include <vector>

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "actions/CCActionInterval.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_sections.h"
#include "jsb_frame.h"

using namespace cocos2d;

namespace {

const JSClass kActionClass = {"Action", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kActionIntervalClass = {
    "ActionInterval", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kMoveToClass = {"MoveTo", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kFadeInClass = {"FadeIn", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kFadeOutClass = {"FadeOut", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kSequenceClass = {"Sequence", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                nullptr};
const JSClass kRepeatForeverClass = {
    "RepeatForever", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

// create(duration, position)
bool js_cocos2dx_CCMoveTo_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    float duration = 0;
    CCPoint position;
    bool ok = jsval_to_float(cx, args[0], &duration);
    ok &= jsval_to_ccpoint(cx, args[1], &position);
    JSB_CHECK_CONVERSIONS(cx, ok);
    return jsb_return_created(cx, args, CCMoveTo::create(duration, position));
}

// create(duration) of the fades.
template <class T>
bool js_cocos2dx_fade_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    float duration = 0;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_float(cx, args[0], &duration));
    return jsb_return_created(cx, args, T::create(duration));
}

// create(action1, action2, ...) or create([action1, action2, ...]); null for no action.
bool js_cocos2dx_CCSequence_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValueVector items(cx);
    bool isArray = false;
    if (argc == 1 && JS::IsArrayObject(cx, args[0], &isArray) && isArray) {
        JS::RootedObject array(cx, &args[0].toObject());
        uint32_t length = 0;
        JS::RootedValue item(cx);
        bool ok = JS::GetArrayLength(cx, array, &length);
        for (uint32_t i = 0; ok && i < length; ++i) {
            ok = JS_GetElement(cx, array, i, &item) && items.append(item);
        }
        JSB_CHECK_CONVERSIONS(cx, ok);
    } else {
        JSB_CHECK_CONVERSIONS(cx, items.append(args.array(), argc));
    }
    std::vector<CCFiniteTimeAction*> actions;
    for (size_t i = 0; i < items.length(); ++i) {
        CCFiniteTimeAction* action = jsb_get_native<CCFiniteTimeAction>(cx, items[i]);
        if (!action) {
            return false;
        }
        actions.push_back(action);
    }
    CCSequence* sequence = nullptr;
    if (!actions.empty()) {
        sequence = new CCSequence(actions);
        sequence->autorelease();
    }
    return jsb_return_created(cx, args, sequence);
}

bool js_cocos2dx_CCRepeatForever_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCActionInterval* action = jsb_get_native<CCActionInterval>(cx, args[0]);
    if (!action) {
        return false;
    }
    return jsb_return_created(cx, args, CCRepeatForever::create(action));
}

}  // namespace

void jsb_register_actions(JSContext* cx, JS::HandleObject cc) {
    JS::RootedObject action(
        cx,
        jsb_define_class(cx, cc, nullptr, {&kActionClass, &typeid(CCAction), nullptr, 0, nullptr, nullptr}));
    JS::RootedObject interval(cx, action ? jsb_define_class(cx, cc, action,
                                                            {&kActionIntervalClass, &typeid(CCActionInterval),
                                                             nullptr, 0, nullptr, nullptr})
                                         : nullptr);
    if (!interval) {
        return;
    }
    const JSBClassDef actions[] = {
        {&kMoveToClass, &typeid(CCMoveTo), js_cocos2dx_CCMoveTo_create, 2, nullptr, nullptr},
        {&kFadeInClass, &typeid(CCFadeIn), js_cocos2dx_fade_create<CCFadeIn>, 1, nullptr, nullptr},
        {&kFadeOutClass, &typeid(CCFadeOut), js_cocos2dx_fade_create<CCFadeOut>, 1, nullptr, nullptr},
        {&kSequenceClass, &typeid(CCSequence), js_cocos2dx_CCSequence_create, 2, nullptr, nullptr},
        {&kRepeatForeverClass, &typeid(CCRepeatForever), js_cocos2dx_CCRepeatForever_create, 1, nullptr,
         nullptr},
    };
    for (const JSBClassDef& def : actions) {
        jsb_define_class(cx, cc, interval, def);
    }
}
