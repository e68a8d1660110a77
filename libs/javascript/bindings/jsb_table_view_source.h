#ifndef JSB_TABLE_VIEW_SOURCE_H
#define JSB_TABLE_VIEW_SOURCE_H

#include <jsapi.h>

#include "GUI/CCScrollView/CCTableView.h"

// The data source and delegate of a table view when they are script objects: the table's user object,
// which roots both script objects while it lives and calls their functions ("numberOfCellsInTableView",
// "tableCellSizeForIndex" or else "cellSizeForTable", "tableCellAtIndex"; "tableCellTouched",
// "tableCellWillRecycle", "scrollViewDidScroll"), each with the table as first argument. A function the
// object lacks, or one that throws (reported to the log buffer), gives no cells, a zero size, no cell.
class ScriptTableSource : public cocos2d::CCObject,
                          public cocos2d::extension::CCTableViewDataSource,
                          public cocos2d::extension::CCTableViewDelegate {
public:
    // The table's own, made on first use.
    static ScriptTableSource* of(cocos2d::extension::CCTableView* table);
    // The script context is about to go: every table lets go of its script data source and delegate and
    // shows no cells until new ones are set.
    static void dropAll();

    // Null lets go of the one before.
    void setDataSource(JSContext* cx, JS::HandleObject source);
    void setDelegate(JSContext* cx, JS::HandleObject delegate);

    unsigned int numberOfCellsInTableView(cocos2d::extension::CCTableView* table) override;
    cocos2d::CCSize tableCellSizeForIndex(cocos2d::extension::CCTableView* table, unsigned int idx) override;
    cocos2d::extension::CCTableViewCell* tableCellAtIndex(cocos2d::extension::CCTableView* table,
                                                          unsigned int idx) override;
    void tableCellTouched(cocos2d::extension::CCTableView* table,
                          cocos2d::extension::CCTableViewCell* cell) override;
    void tableCellWillRecycle(cocos2d::extension::CCTableView* table,
                              cocos2d::extension::CCTableViewCell* cell) override;
    void scrollViewDidScroll(cocos2d::extension::CCScrollView* view) override;

private:
    explicit ScriptTableSource(cocos2d::extension::CCTableView* table);
    ~ScriptTableSource() override;

    // Calls receiver[name](table, more...) into `result`; false when there is no such function, no
    // context, or the call threw.
    bool call(const JS::PersistentRootedObject& receiver, const char* name, JS::HandleValue more,
              JS::MutableHandleValue result);
    bool callWithCell(const JS::PersistentRootedObject& receiver, const char* name,
                      cocos2d::extension::CCTableViewCell* cell);

    // Not retained: the table holds this object and outlives it.
    cocos2d::extension::CCTableView* m_table;
    JS::PersistentRootedObject m_source;
    JS::PersistentRootedObject m_delegate;
};

#endif
