#ifndef JSB_CLASS_H
#define JSB_CLASS_H

// Binding classes: the script side of an engine class, with a prototype of natives that proxies of its
// natives inherit.

#include <typeinfo>

#include <jsapi.h>

#include "jsb_frame.h"

// Attributes of every binding method: listed, replaceable, not deletable.
static const unsigned JSB_METHOD_ATTRS = JSPROP_ENUMERATE | JSPROP_PERMANENT;

struct JSBClassDef {
    const JSClass* clasp;        // its name is the script name; at least one reserved slot
    const std::type_info* type;  // the natives whose proxies get this class
    JSNative create;             // also the constructor (`new cc.Node()` is `cc.Node.create()`); may be null
    unsigned createLength;       // declared length of create
    const JSFunctionSpec* methods;  // on the prototype; may be null
    const JSFunctionSpec* statics;  // on the class object, besides create; may be null
};

// Defines ns[name]: a constructor function when the class has a create, a plain object otherwise, whose
// "prototype" inherits from `parent` (Object.prototype when null). Registers the class for the proxies and
// returns the prototype; null with an exception pending when something could not be made.
JSObject* jsb_define_class(JSContext* cx, JS::HandleObject ns, JS::HandleObject parent,
                           const JSBClassDef& def);

// The object a namespace property (such as "cc") of the global holds, or null.
JSObject* jsb_get_namespace(JSContext* cx, JS::HandleObject global, const char* name);

// The result of a create native: the native's script object, or null for a null native. `new` must give an
// object, so a constructor call that makes nothing fails with "Error processing arguments".
template <class T>
bool jsb_return_created(JSContext* cx, const JS::CallArgs& args, T* native) {
    args.rval().set(jsb_proxy_value(cx, native));
    JSB_PRECONDITION2(args.rval().isObject() || !args.isConstructing(), cx, "Error processing arguments");
    return true;
}

#endif
