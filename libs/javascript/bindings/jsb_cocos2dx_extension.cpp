#include "jsb_cocos2dx_extension.h"

#include <js/PropertyAndElement.h>

#include "GUI/CCScrollView/CCTableView.h"
#include "js_manual_conversions.h"
#include "jsb_accessors.h"
#include "jsb_class.h"
#include "jsb_frame.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const JSClass kScrollViewClass = {"ScrollView", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                  nullptr};
const JSClass kTableViewClass = {"TableView", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                 nullptr};
const JSClass kTableViewCellClass = {
    "TableViewCell", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

// A number cut to 32 bits, so that -1 is the invalid index.
bool jsval_to_index(JSContext* cx, JS::HandleValue v, unsigned int* out) {
    int32_t number = 0;
    if (!jsval_to_int32(cx, v, &number)) {
        return false;
    }
    *out = static_cast<unsigned int>(number);
    return true;
}

// create(viewSize, container = null)
bool js_cocos2dx_extension_CCScrollView_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCSize size;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_ccsize(cx, args[0], &size));
    CCNode* container = nullptr;
    if (argc == 2 && !args[1].isNullOrUndefined()) {
        container = jsb_get_native<CCNode>(cx, args[1]);
        if (!container) {
            return false;
        }
    }
    return jsb_return_created(cx, args, CCScrollView::create(size, container));
}

// setContentOffset(offset, animated = false)
bool js_cocos2dx_extension_CCScrollView_setContentOffset(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC_RANGE(cx, argc, 1, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CCPoint offset;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_ccpoint(cx, args[0], &offset));
    bool animated = false;
    jsval_to_boolean(cx, args.get(1), &animated);
    CCScrollView* view = jsb_get_native<CCScrollView>(cx, args.thisv());
    if (!view) {
        return false;
    }
    view->setContentOffset(offset, animated);
    args.rval().setUndefined();
    return true;
}

JS::Value contentOffset(JSContext* cx, CCScrollView* view) {
    return ccpoint_to_jsval(cx, view->getContentOffset());
}
JS::Value minContainerOffset(JSContext* cx, CCScrollView* view) {
    return ccpoint_to_jsval(cx, view->minContainerOffset());
}
JS::Value maxContainerOffset(JSContext* cx, CCScrollView* view) {
    return ccpoint_to_jsval(cx, view->maxContainerOffset());
}
JS::Value viewSize(JSContext* cx, CCScrollView* view) {
    return ccsize_to_jsval(cx, view->getViewSize());
}
void setViewSize(CCScrollView* view, const CCSize& size) {
    view->setViewSize(size);
}
JS::Value container(JSContext* cx, CCScrollView* view) {
    return jsb_proxy_value(cx, view->getContainer());
}
JS::Value direction(JSContext* cx, CCScrollView* view) {
    return int_to_jsval(cx, view->getDirection());
}
void setDirection(CCScrollView* view, const int& direction) {
    view->setDirection(static_cast<CCScrollViewDirection>(direction));
}
JS::Value touchEnabled(JSContext*, CCScrollView* view) {
    return JS::BooleanValue(view->isTouchEnabled());
}
void setTouchEnabled(CCScrollView* view, const bool& enabled) {
    view->setTouchEnabled(enabled);
}
JS::Value clippingToBounds(JSContext*, CCScrollView* view) {
    return JS::BooleanValue(view->isClippingToBounds());
}
void setClippingToBounds(CCScrollView* view, const bool& clipping) {
    view->setClippingToBounds(clipping);
}
JS::Value dragging(JSContext*, CCScrollView* view) {
    return JS::BooleanValue(view->isDragging());
}

void reloadData(CCTableView* table) {
    table->reloadData();
}
void removeCellAtIndex(CCTableView* table, const unsigned int& idx) {
    table->removeCellAtIndex(idx);
}
void insertCellAtIndex(CCTableView* table, const unsigned int& idx) {
    table->insertCellAtIndex(idx);
}
void updateCellAtIndex(CCTableView* table, const unsigned int& idx) {
    table->updateCellAtIndex(idx);
}
JS::Value dequeueCell(JSContext* cx, CCTableView* table) {
    return jsb_proxy_value(cx, table->dequeueCell());
}
JS::Value verticalFillOrder(JSContext* cx, CCTableView* table) {
    return int_to_jsval(cx, table->getVerticalFillOrder());
}
void setVerticalFillOrder(CCTableView* table, const int& order) {
    table->setVerticalFillOrder(static_cast<CCTableViewVerticalFillOrder>(order));
}

// cellAtIndex(idx): the loaded cell, or null.
bool js_cocos2dx_extension_CCTableView_cellAtIndex(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    unsigned int idx = 0;
    if (!jsb_one_argument<unsigned int, jsval_to_index>(cx, args, &idx)) {
        return false;
    }
    CCTableView* table = jsb_get_native<CCTableView>(cx, args.thisv());
    if (!table) {
        return false;
    }
    args.rval().set(jsb_proxy_value(cx, table->cellAtIndex(idx)));
    return true;
}

bool js_cocos2dx_extension_CCTableViewCell_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 0);
    return jsb_return_created(cx, JS::CallArgsFromVp(argc, vp), CCTableViewCell::create());
}

JS::Value idx(JSContext*, CCTableViewCell* cell) {
    return JS::NumberValue(cell->getIdx());
}
void setIdx(CCTableViewCell* cell, const unsigned int& idx) {
    cell->setIdx(idx);
}
void reset(CCTableViewCell* cell) {
    cell->reset();
}

const JSFunctionSpec kScrollViewMethods[] = {
    JS_FN("setContentOffset", js_cocos2dx_extension_CCScrollView_setContentOffset, 1, JSB_METHOD_ATTRS),
    JS_FN("getContentOffset", (jsb_getter<CCScrollView, contentOffset>), 0, JSB_METHOD_ATTRS),
    JS_FN("minContainerOffset", (jsb_getter<CCScrollView, minContainerOffset>), 0, JSB_METHOD_ATTRS),
    JS_FN("maxContainerOffset", (jsb_getter<CCScrollView, maxContainerOffset>), 0, JSB_METHOD_ATTRS),
    JS_FN("setViewSize", (jsb_setter<CCScrollView, CCSize, jsb_size_arguments, setViewSize>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getViewSize", (jsb_getter<CCScrollView, viewSize>), 0, JSB_METHOD_ATTRS),
    JS_FN("getContainer", (jsb_getter<CCScrollView, container>), 0, JSB_METHOD_ATTRS),
    JS_FN("setDirection", (jsb_setter<CCScrollView, int, jsb_one_argument<int, jsval_to_int>, setDirection>),
          1, JSB_METHOD_ATTRS),
    JS_FN("getDirection", (jsb_getter<CCScrollView, direction>), 0, JSB_METHOD_ATTRS),
    JS_FN("setTouchEnabled",
          (jsb_setter<CCScrollView, bool, jsb_one_argument<bool, jsval_to_boolean>, setTouchEnabled>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("isTouchEnabled", (jsb_getter<CCScrollView, touchEnabled>), 0, JSB_METHOD_ATTRS),
    JS_FN("setClippingToBounds",
          (jsb_setter<CCScrollView, bool, jsb_one_argument<bool, jsval_to_boolean>, setClippingToBounds>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("isClippingToBounds", (jsb_getter<CCScrollView, clippingToBounds>), 0, JSB_METHOD_ATTRS),
    JS_FN("isDragging", (jsb_getter<CCScrollView, dragging>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kTableViewMethods[] = {
    JS_FN("reloadData", (jsb_call<CCTableView, reloadData>), 0, JSB_METHOD_ATTRS),
    JS_FN("removeCellAtIndex",
          (jsb_setter<CCTableView, unsigned int, jsb_one_argument<unsigned int, jsval_to_index>,
                      removeCellAtIndex>),
          1, JSB_METHOD_ATTRS),
    JS_FN("insertCellAtIndex",
          (jsb_setter<CCTableView, unsigned int, jsb_one_argument<unsigned int, jsval_to_index>,
                      insertCellAtIndex>),
          1, JSB_METHOD_ATTRS),
    JS_FN("updateCellAtIndex",
          (jsb_setter<CCTableView, unsigned int, jsb_one_argument<unsigned int, jsval_to_index>,
                      updateCellAtIndex>),
          1, JSB_METHOD_ATTRS),
    JS_FN("dequeueCell", (jsb_getter<CCTableView, dequeueCell>), 0, JSB_METHOD_ATTRS),
    JS_FN("cellAtIndex", js_cocos2dx_extension_CCTableView_cellAtIndex, 1, JSB_METHOD_ATTRS),
    JS_FN("setVerticalFillOrder",
          (jsb_setter<CCTableView, int, jsb_one_argument<int, jsval_to_int>, setVerticalFillOrder>), 1,
          JSB_METHOD_ATTRS),
    JS_FN("getVerticalFillOrder", (jsb_getter<CCTableView, verticalFillOrder>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

const JSFunctionSpec kTableViewCellMethods[] = {
    JS_FN("getIdx", (jsb_getter<CCTableViewCell, idx>), 0, JSB_METHOD_ATTRS),
    JS_FN("setIdx",
          (jsb_setter<CCTableViewCell, unsigned int, jsb_one_argument<unsigned int, jsval_to_index>, setIdx>),
          1, JSB_METHOD_ATTRS),
    JS_FN("reset", (jsb_call<CCTableViewCell, reset>), 0, JSB_METHOD_ATTRS),
    JS_FS_END,
};

void defineConstants(JSContext* cx, JS::HandleObject cc) {
    static const struct {
        const char* name;
        int value;
    } kConstants[] = {
        {"SCROLLVIEW_DIRECTION_NONE", kCCScrollViewDirectionNone},
        {"SCROLLVIEW_DIRECTION_HORIZONTAL", kCCScrollViewDirectionHorizontal},
        {"SCROLLVIEW_DIRECTION_VERTICAL", kCCScrollViewDirectionVertical},
        {"SCROLLVIEW_DIRECTION_BOTH", kCCScrollViewDirectionBoth},
        {"TABLEVIEW_FILL_TOPDOWN", kCCTableViewFillTopDown},
        {"TABLEVIEW_FILL_BOTTOMUP", kCCTableViewFillBottomUp},
    };
    for (const auto& constant : kConstants) {
        JS_DefineProperty(cx, cc, constant.name, constant.value,
                          JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
    }
}

}  // namespace

void register_all_cocos2dx_extension(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject cc(cx, jsb_get_namespace(cx, global, "cc"));
    JS::RootedObject layer(cx, jsb_find_prototype(typeid(CCLayer)));
    JS::RootedObject node(cx, jsb_find_prototype(typeid(CCNode)));
    if (!cc || !layer || !node) {
        return;
    }
    JS::RootedObject scrollView(
        cx, jsb_define_class(cx, cc, layer,
                             {&kScrollViewClass, &typeid(CCScrollView),
                              js_cocos2dx_extension_CCScrollView_create, 1, kScrollViewMethods, nullptr}));
    if (!scrollView) {
        return;
    }
    // Its create, with the script data source, comes with the manual part.
    jsb_define_class(cx, cc, scrollView,
                     {&kTableViewClass, &typeid(CCTableView), nullptr, 0, kTableViewMethods, nullptr});
    jsb_define_class(cx, cc, node,
                     {&kTableViewCellClass, &typeid(CCTableViewCell),
                      js_cocos2dx_extension_CCTableViewCell_create, 0, kTableViewCellMethods, nullptr});
    defineConstants(cx, cc);
}
