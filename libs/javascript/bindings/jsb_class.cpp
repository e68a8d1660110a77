#include "jsb_class.h"

#include <js/PropertyAndElement.h>
#include <js/Realm.h>

#include "jsb_proxy.h"

JSObject* jsb_define_class(JSContext* cx, JS::HandleObject ns, JS::HandleObject parent,
                           const JSBClassDef& def) {
    JS::RootedObject parentProto(cx, parent ? parent.get() : JS::GetRealmObjectPrototype(cx));
    // Of the binding class itself, with no native in its slot: it stands for no object.
    JS::RootedObject proto(cx, JS_NewObjectWithGivenProto(cx, def.clasp, parentProto));
    if (!proto) {
        return nullptr;
    }
    JS::RootedObject classObject(cx);
    if (def.create) {
        JSFunction* constructor =
            JS_NewFunction(cx, def.create, def.createLength, JSFUN_CONSTRUCTOR, def.clasp->name);
        classObject = constructor ? JS_GetFunctionObject(constructor) : nullptr;
    } else {
        classObject = JS_NewPlainObject(cx);
    }
    if (!classObject || !JS_LinkConstructorAndPrototype(cx, classObject, proto) ||
        (def.create &&
         !JS_DefineFunction(cx, classObject, "create", def.create, def.createLength, JSB_METHOD_ATTRS)) ||
        (def.methods && !JS_DefineFunctions(cx, proto, def.methods)) ||
        (def.statics && !JS_DefineFunctions(cx, classObject, def.statics)) ||
        !JS_DefineProperty(cx, ns, def.clasp->name, classObject, JSPROP_ENUMERATE)) {
        return nullptr;
    }
    jsb_register_class(cx, *def.type, def.clasp, proto);
    return proto;
}

JSObject* jsb_get_namespace(JSContext* cx, JS::HandleObject global, const char* name) {
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, global, name, &value) || !value.isObject()) {
        return nullptr;
    }
    return &value.toObject();
}
