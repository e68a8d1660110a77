#ifndef JSB_COCOS2DX_EXTENSION_H
#define JSB_COCOS2DX_EXTENSION_H

// The engine's extension classes under "cc": cc.ScrollView (a cc.Layer), cc.TableView (a cc.ScrollView)
// and cc.TableViewCell (a cc.Node), with the constants cc.SCROLLVIEW_DIRECTION_NONE, _HORIZONTAL,
// _VERTICAL, _BOTH and cc.TABLEVIEW_FILL_TOPDOWN, _BOTTOMUP. Indices are numbers; -1 (or 4294967295) is
// the invalid index, which a cell has while it is not in a table.
//
// The hand-written part: cc.TableView.create(dataSource, viewSize), setDataSource and setDelegate, whose
// data source and delegate are script objects (see jsb_table_view_source.h). A new table view shows its
// cells once reloadData is called.

#include <jsapi.h>

// Registration callback 2; needs the cc classes of register_all_cocos2dx.
void register_all_cocos2dx_extension(JSContext* cx, JS::HandleObject global);
// Registration callback 4; needs cc.TableView.
void register_all_cocos2dx_extension_manual(JSContext* cx, JS::HandleObject global);

#endif
