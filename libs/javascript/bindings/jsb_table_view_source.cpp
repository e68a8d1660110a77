#include "jsb_table_view_source.h"

#include <algorithm>
#include <vector>

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "ScriptingCore.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// A larger count is taken as this many: the table keeps one position per cell and asks for every size.
const double kMostCells = 1 << 20;

// Never destroyed: tables may go during static destruction.
std::vector<ScriptTableSource*>& live() {
    static auto* sources = new std::vector<ScriptTableSource*>();
    return *sources;
}

}  // namespace

ScriptTableSource::ScriptTableSource(CCTableView* table) : m_table(table) {
    live().push_back(this);
}

ScriptTableSource::~ScriptTableSource() {
    live().erase(std::find(live().begin(), live().end(), this));
}

ScriptTableSource* ScriptTableSource::of(CCTableView* table) {
    if (auto* source = dynamic_cast<ScriptTableSource*>(table->getUserObject())) {
        return source;
    }
    auto* source = new ScriptTableSource(table);
    table->setUserObject(source);
    source->release();
    return source;
}

void ScriptTableSource::dropAll() {
    const std::vector<ScriptTableSource*> sources = live();
    for (ScriptTableSource* source : sources) {
        CCTableView* table = source->m_table;
        // Inert first: nothing the table does from here may reach the scripts.
        source->m_source.reset();
        source->m_delegate.reset();
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        table->reloadData();
        table->setUserObject(nullptr);
    }
}

void ScriptTableSource::setDataSource(JSContext* cx, JS::HandleObject source) {
    m_source.reset();
    if (source) {
        m_source.init(cx, source);
    }
    m_table->setDataSource(source ? this : nullptr);
}

void ScriptTableSource::setDelegate(JSContext* cx, JS::HandleObject delegate) {
    m_delegate.reset();
    if (delegate) {
        m_delegate.init(cx, delegate);
    }
    m_table->setDelegate(delegate ? this : nullptr);
}

bool ScriptTableSource::call(const JS::PersistentRootedObject& receiver, const char* name,
                             JS::HandleValue more, JS::MutableHandleValue result) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx || !receiver.initialized() || !receiver) {
        return false;
    }
    JS::RootedObject self(cx, receiver);
    JS::RootedValue function(cx);
    if (!JS_GetProperty(cx, self, name, &function)) {
        ScriptingCore::reportPendingException(cx);
        return false;
    }
    if (!function.isObject() || !JS::IsCallable(&function.toObject())) {
        return false;
    }
    JS::RootedValueArray<2> arguments(cx);
    arguments[0].set(jsb_proxy_value(cx, m_table));
    arguments[1].set(more);
    const JS::HandleValueArray passed = more.isUndefined() ? JS::HandleValueArray::subarray(arguments, 0, 1)
                                                           : JS::HandleValueArray(arguments);
    if (!JS_CallFunctionValue(cx, self, function, passed, result)) {
        ScriptingCore::reportPendingException(cx);
        return false;
    }
    return true;
}

bool ScriptTableSource::callWithCell(const JS::PersistentRootedObject& receiver, const char* name,
                                     CCTableViewCell* cell) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx) {
        return false;
    }
    JS::RootedValue value(cx, jsb_proxy_value(cx, cell));
    JS::RootedValue ignored(cx);
    return call(receiver, name, value, &ignored);
}

unsigned int ScriptTableSource::numberOfCellsInTableView(CCTableView*) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx) {
        return 0;
    }
    JS::RootedValue result(cx);
    double count = 0;
    if (!call(m_source, "numberOfCellsInTableView", JS::UndefinedHandleValue, &result) ||
        !JS::ToNumber(cx, result, &count)) {
        ScriptingCore::reportPendingException(cx);
        return 0;
    }
    // Not a number or not positive: no cells.
    return count > 0 ? static_cast<unsigned int>(std::min(count, kMostCells)) : 0;
}

CCSize ScriptTableSource::tableCellSizeForIndex(CCTableView*, unsigned int idx) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx) {
        return CCSizeZero;
    }
    JS::RootedValue index(cx, JS::NumberValue(idx));
    JS::RootedValue result(cx);
    CCSize size;
    if (!call(m_source, "tableCellSizeForIndex", index, &result) &&
        !call(m_source, "cellSizeForTable", JS::UndefinedHandleValue, &result)) {
        return CCSizeZero;
    }
    if (!jsval_to_ccsize(cx, result, &size)) {
        ScriptingCore::reportPendingException(cx);
        return CCSizeZero;
    }
    return size;
}

CCTableViewCell* ScriptTableSource::tableCellAtIndex(CCTableView*, unsigned int idx) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (!cx) {
        return nullptr;
    }
    JS::RootedValue index(cx, JS::NumberValue(idx));
    JS::RootedValue result(cx);
    if (!call(m_source, "tableCellAtIndex", index, &result) || !result.isObject()) {
        return nullptr;
    }
    return dynamic_cast<CCTableViewCell*>(jsb_get_native_object(&result.toObject()));
}

void ScriptTableSource::tableCellTouched(CCTableView*, CCTableViewCell* cell) {
    callWithCell(m_delegate, "tableCellTouched", cell);
}

void ScriptTableSource::tableCellWillRecycle(CCTableView*, CCTableViewCell* cell) {
    callWithCell(m_delegate, "tableCellWillRecycle", cell);
}

void ScriptTableSource::scrollViewDidScroll(CCScrollView*) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    if (cx) {
        JS::RootedValue ignored(cx);
        call(m_delegate, "scrollViewDidScroll", JS::UndefinedHandleValue, &ignored);
    }
}
