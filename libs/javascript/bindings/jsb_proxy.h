#ifndef JSB_PROXY_H
#define JSB_PROXY_H

// The proxy table: one script object per engine object that the scripts have seen. The script object is
// rooted while its native lives; the native goes first when it is destroyed (CCObject asks the installed
// script engine to drop the proxy), and every proxy goes when the script context does.
//
// A proxy holds no reference to its native: the native lives by the engine's rules alone. While the script
// host is not the installed script engine, though, no one would tell it that a native died, so a proxy
// made then holds one reference of its own, given up when the proxy table empties with the context.

#include <type_traits>
#include <typeinfo>

#include <jsapi.h>

#include "cocoa/CCObject.h"

// The reserved slot of a binding class that records its native. Binding classes give their JSClass
// JSCLASS_HAS_RESERVED_SLOTS(1) at least.
static const size_t JSB_NATIVE_SLOT = 0;

struct js_proxy_t {
    js_proxy_t(JSContext* cx, void* native, JSObject* object) : ptr(native), obj(cx, object) {}

    void* ptr;  // the native, as its CCObject
    // Rooted rather than a bare pointer: the collector moves objects and updates only what it traces.
    JS::PersistentRootedObject obj;
    bool holdsNative = false;  // made while no one would report the native's death
};

// The proxy of a script object made by js_get_or_create_proxy; null for any other object, and for one
// whose native has been destroyed.
js_proxy_t* jsb_get_js_proxy(JSObject* obj);
// The native behind a script object, or null.
cocos2d::CCObject* jsb_get_native_object(JSObject* obj);

// Records the binding class and prototype for native objects of dynamic type `type`. The bindings do this
// from their registration callbacks; the registry empties with the script context.
void jsb_register_class(JSContext* cx, const std::type_info& type, const JSClass* clasp,
                        JS::HandleObject proto);

template <class T>
void jsb_register_class(JSContext* cx, const JSClass* clasp, JS::HandleObject proto) {
    jsb_register_class(cx, typeid(T), clasp, proto);
}

// The prototype registered for exactly that type, or null.
JSObject* jsb_find_prototype(const std::type_info& type);

js_proxy_t* jsb_find_proxy(cocos2d::CCObject* native);
// Creates the script object with the class of the native's dynamic type, or of `fallback` when that type
// has none; null when neither is registered or the object cannot be made.
js_proxy_t* jsb_create_proxy(JSContext* cx, cocos2d::CCObject* native, const std::type_info& fallback);

// The proxy of `native`, made on first use; null for a null native or a type without binding class.
template <class T>
js_proxy_t* js_get_or_create_proxy(JSContext* cx, T* native) {
    static_assert(std::is_base_of<cocos2d::CCObject, T>::value, "proxies stand for engine objects");
    if (!native) {
        return nullptr;
    }
    if (js_proxy_t* proxy = jsb_find_proxy(native)) {
        return proxy;
    }
    return jsb_create_proxy(cx, native, typeid(T));
}

// The script object of `native` as a value: made on first use; null when there is none.
template <class T>
JS::Value jsb_proxy_value(JSContext* cx, T* native) {
    js_proxy_t* proxy = js_get_or_create_proxy(cx, native);
    return proxy ? JS::ObjectValue(*proxy->obj) : JS::NullValue();
}

// Drops the proxy of a native that is going away; its script object then stands for nothing.
void jsb_remove_proxy(cocos2d::CCObject* native);
// Drops every proxy and the class registry; the context is about to go.
void jsb_clear_proxies();

#endif
