#include "jsb_proxy.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <js/Object.h>

#include "ScriptingCore.h"
#include "script_support/CCScriptSupport.h"

using cocos2d::CCObject;
using cocos2d::CCScriptEngineManager;

namespace {

struct BindingClass {
    BindingClass(JSContext* cx, const JSClass* c, JSObject* p) : clasp(c), proto(cx, p) {}
    const JSClass* clasp;
    JS::PersistentRootedObject proto;
};

typedef std::unordered_map<CCObject*, std::unique_ptr<js_proxy_t>> ProxyTable;
typedef std::unordered_map<std::type_index, std::unique_ptr<BindingClass>> ClassRegistry;

// Never destroyed: natives may die during static destruction and still ask for their proxy.
ProxyTable& proxies() {
    static ProxyTable* table = new ProxyTable();
    return *table;
}

ClassRegistry& classes() {
    static ClassRegistry* registry = new ClassRegistry();
    return *registry;
}

const BindingClass* findClass(const std::type_info& type) {
    auto it = classes().find(type);
    return it == classes().end() ? nullptr : it->second.get();
}

bool isBindingClass(const JSClass* clasp) {
    for (const auto& entry : classes()) {
        if (entry.second->clasp == clasp) {
            return true;
        }
    }
    return false;
}

}  // namespace

JSObject* jsb_find_prototype(const std::type_info& type) {
    const BindingClass* binding = findClass(type);
    return binding ? binding->proto.get() : nullptr;
}

js_proxy_t* jsb_find_proxy(CCObject* native) {
    auto it = proxies().find(native);
    return it == proxies().end() ? nullptr : it->second.get();
}

js_proxy_t* jsb_get_js_proxy(JSObject* obj) {
    // Only objects of a binding class carry a native slot; reading one elsewhere would be meaningless.
    if (!obj || !isBindingClass(JS::GetClass(obj))) {
        return nullptr;
    }
    js_proxy_t* proxy = jsb_find_proxy(JS::GetMaybePtrFromReservedSlot<CCObject>(obj, JSB_NATIVE_SLOT));
    // A native that died unseen may have left its address to a newer object with a proxy of its own.
    return proxy && proxy->obj == obj ? proxy : nullptr;
}

CCObject* jsb_get_native_object(JSObject* obj) {
    js_proxy_t* proxy = jsb_get_js_proxy(obj);
    return proxy ? static_cast<CCObject*>(proxy->ptr) : nullptr;
}

void jsb_register_class(JSContext* cx, const std::type_info& type, const JSClass* clasp,
                        JS::HandleObject proto) {
    classes()[type] = std::make_unique<BindingClass>(cx, clasp, proto);
}

js_proxy_t* jsb_create_proxy(JSContext* cx, CCObject* native, const std::type_info& fallback) {
    const BindingClass* binding = findClass(typeid(*native));
    if (!binding) {
        binding = findClass(fallback);
    }
    if (!binding) {
        return nullptr;
    }
    JS::RootedObject proto(cx, binding->proto);
    JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, binding->clasp, proto));
    if (!obj) {
        return nullptr;
    }
    JS::SetReservedSlot(obj, JSB_NATIVE_SLOT, JS::PrivateValue(native));
    native->m_bHasScriptObject = true;
    auto proxy = std::make_unique<js_proxy_t>(cx, native, obj);
    if (CCScriptEngineManager::sharedManager()->getScriptEngine() != ScriptingCore::getInstance()) {
        native->retain();
        proxy->holdsNative = true;
    }
    js_proxy_t* result = proxy.get();
    proxies()[native] = std::move(proxy);
    return result;
}

void jsb_remove_proxy(CCObject* native) {
    auto it = proxies().find(native);
    if (it == proxies().end()) {
        return;
    }
    // The script object may outlive its native in script variables; it must not lead back to it.
    JS::SetReservedSlot(it->second->obj, JSB_NATIVE_SLOT, JS::UndefinedValue());
    native->m_bHasScriptObject = false;
    proxies().erase(it);
}

void jsb_clear_proxies() {
    // Taken out first: a native released while the roots go must not find a half-emptied table.
    ProxyTable doomed;
    doomed.swap(proxies());
    std::vector<CCObject*> held;
    for (auto& entry : doomed) {
        entry.first->m_bHasScriptObject = false;
        if (entry.second->holdsNative) {
            held.push_back(entry.first);
        }
    }
    doomed.clear();
    classes().clear();
    // Last: a native may go with its reference and take others with it.
    for (CCObject* native : held) {
        native->release();
    }
}
