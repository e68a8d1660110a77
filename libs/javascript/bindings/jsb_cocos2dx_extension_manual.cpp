// The hand-written part of the extension classes: table views whose data source and delegate are script
// objects.

#include <js/PropertyAndElement.h>

#include "GUI/CCScrollView/CCTableView.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_extension.h"
#include "jsb_frame.h"
#include "jsb_table_view_source.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// An object, or null to let go of the one before.
bool jsval_to_object_or_null(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out) {
    JSB_PRECONDITION2(v.isObjectOrNull(), cx, "Error processing arguments");
    out.set(v.toObjectOrNull());
    return true;
}

// create(dataSource, viewSize)
bool js_cocos2dx_extension_CCTableView_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject source(cx);
    CCSize size;
    bool ok = jsval_to_object_or_null(cx, args[0], &source);
    ok &= jsval_to_ccsize(cx, args[1], &size);
    JSB_CHECK_CONVERSIONS(cx, ok);
    CCTableView* table = CCTableView::create(nullptr, size);
    if (table) {
        ScriptTableSource::of(table)->setDataSource(cx, source);
    }
    return jsb_return_created(cx, args, table);
}

// setDataSource(object) and setDelegate(object); null lets go.
template <void (ScriptTableSource::*set)(JSContext*, JS::HandleObject)>
bool js_cocos2dx_extension_CCTableView_setScriptObject(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject object(cx);
    JSB_CHECK_CONVERSIONS(cx, jsval_to_object_or_null(cx, args[0], &object));
    CCTableView* table = jsb_get_native<CCTableView>(cx, args.thisv());
    if (!table) {
        return false;
    }
    (ScriptTableSource::of(table)->*set)(cx, object);
    args.rval().setUndefined();
    return true;
}

const JSFunctionSpec kTableViewMethods[] = {
    JS_FN("setDataSource",
          js_cocos2dx_extension_CCTableView_setScriptObject<&ScriptTableSource::setDataSource>, 1,
          JSB_METHOD_ATTRS),
    JS_FN("setDelegate", js_cocos2dx_extension_CCTableView_setScriptObject<&ScriptTableSource::setDelegate>,
          1, JSB_METHOD_ATTRS),
    JS_FS_END,
};

}  // namespace

void register_all_cocos2dx_extension_manual(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject cc(cx, jsb_get_namespace(cx, global, "cc"));
    JS::RootedObject prototype(cx, jsb_find_prototype(typeid(CCTableView)));
    JS::RootedObject tableView(cx, cc ? jsb_get_namespace(cx, cc, "TableView") : nullptr);
    if (!prototype || !tableView) {
        return;
    }
    JS_DefineFunction(cx, tableView, "create", js_cocos2dx_extension_CCTableView_create, 2, JSB_METHOD_ATTRS);
    JS_DefineFunctions(cx, prototype, kTableViewMethods);
}
