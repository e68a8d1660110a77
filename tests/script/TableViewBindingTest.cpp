#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <js/GCAPI.h>

#include "CCDirector.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "ScriptTestSupport.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// Native, so that it outlives the script context: the data source calls the scripts made.
int& sourceCalls() {
    static int calls = 0;
    return calls;
}

bool countCall(JSContext*, unsigned argc, JS::Value* vp) {
    ++sourceCalls();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

void registerTableProbe(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction functions[] = {{"count", countCall, 0, 7}};
    jsb_define_object(cx, global, "tableProbe", functions);
}

// 20 items 40 high in a view 100 x 200 of the running scene, index 0 at the top: 0 to 4 in view. The
// delegate logs what it hears.
const char kTableScript[] =
    "var log = [];"
    "var source = {"
    "  count: 20,"
    "  numberOfCellsInTableView: function (t) { tableProbe.count(); return this.count; },"
    "  tableCellSizeForIndex: function (t, i) { return {width: 100, height: 40}; },"
    "  tableCellAtIndex: function (t, i) {"
    "    var cell = t.dequeueCell() || new cc.TableViewCell(); cell.setTag(i); return cell;"
    "  }"
    "};"
    "var delegate = {"
    "  tableCellTouched: function (t, c) { log.push('touched ' + c.getIdx()); },"
    "  tableCellWillRecycle: function (t, c) { log.push('recycled ' + c.getIdx()); }"
    "};"
    "var scene = cc.Scene.create(); cc.Director.getInstance().runWithScene(scene);"
    "var table = cc.TableView.create(source, cc.size(100, 200));"
    "table.setDelegate(delegate); table.setVerticalFillOrder(cc.TABLEVIEW_FILL_TOPDOWN);"
    "scene.addChild(table); table.reloadData();"
    "function loaded() {"
    "  var r = [];"
    "  for (var i = 0; i < 25; i++) { var c = table.cellAtIndex(i); if (c) r.push(i + ':' + c.getTag()); }"
    "  return r.join();"
    "}"
    "'ready'";

class TableViewBindingTest : public testing::Test {
protected:
    void SetUp() override {
        useCallback(registerTableProbe);
        CCDirector::sharedDirector()->purgeDirector();
        testCore()->reset();
        ASSERT_EQ(evalToString(kTableScript), "ready") << ScriptingCore::getLastReport();
        director.frame();
    }

    CCTableView* nativeTable() {
        JSContext* cx = testCore()->getGlobalContext();
        JS::RootedValue value(cx);
        testCore()->evalString("table", value.address());
        return value.isObject() ? dynamic_cast<CCTableView*>(jsb_get_native_object(&value.toObject()))
                                : nullptr;
    }

    DirectorFrames director;
};

}  // namespace

TEST_F(TableViewBindingTest, AScriptDataSourceDrivesTheTable) {
    EXPECT_EQ(evalToString("loaded()"), "0:0,1:1,2:2,3:3,4:4");
    EXPECT_EQ(evalToString("var s = table.getContainer().getContentSize(); s.width + 'x' + s.height"),
              "100x800");
    EXPECT_EQ(evalToString("table.getContentOffset().y"), "-600");

    // 100 further down: 2 to 7 in view, 0 and 1 recycled.
    EXPECT_EQ(evalToString("table.setContentOffset(cc.p(0, -500)); loaded() + ';' + log.join()"),
              "2:2,3:3,4:4,5:5,6:6,7:7;recycled 0,recycled 1");

    // Index 3 lies 140 to 180 up the window.
    CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(CCPoint(50, 150));
    EXPECT_EQ(evalToString("log.slice(2).join()"), "touched 3");

    EXPECT_EQ(evalToString("source.count = 19; table.removeCellAtIndex(3); log.slice(3).join()"),
              "recycled 3");
    director.frames(20);
    EXPECT_EQ(evalToString("loaded()"), "2:2,3:4,4:5,5:6,6:7,7:7");
    EXPECT_EQ(
        evalToString("[3, 7].map(function (i) { return table.cellAtIndex(i).getPosition().y; }).join()"),
        "640,480");

    // Out of range or not loaded: nothing happens.
    EXPECT_EQ(evalToString("table.removeCellAtIndex(-1); table.removeCellAtIndex(15); loaded()"),
              "2:2,3:4,4:5,5:6,6:7,7:7");
}

TEST_F(TableViewBindingTest, TheTableKeepsItsDataSourceAlive) {
    evalToString("source = null; delegate = null");
    JS_GC(testCore()->getGlobalContext());
    EXPECT_EQ(evalToString("table.setContentOffset(cc.p(0, -500)); loaded() + ';' + log.join()"),
              "2:2,3:3,4:4,5:5,6:6,7:7;recycled 0,recycled 1");
}

// After a reload the table, still in the running scene, has no data source: it shows no cells and never
// calls into the context that is gone.
TEST_F(TableViewBindingTest, AReloadDropsTheScriptDataSource) {
    CCTableView* table = nativeTable();
    ASSERT_NE(table, nullptr);
    table->retain();
    testCore()->reload();
    director.frames(2);
    EXPECT_EQ(table->getDataSource(), nullptr);
    EXPECT_EQ(table->getDelegate(), nullptr);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    const int calls = sourceCalls();
    table->reloadData();
    table->setContentOffset(CCPoint(0, -100));
    table->removeCellAtIndex(0);
    EXPECT_EQ(sourceCalls(), calls);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    table->release();
}

TEST_F(TableViewBindingTest, BadDataSourcesShowNoCellsAndBreakNothing) {
    const struct {
        const char* source;
        const char* loaded;
    } cases[] = {
        {"{}", ""},
        {"{numberOfCellsInTableView: function () { return 'many'; }}", ""},
        {"{numberOfCellsInTableView: function () { return -5; }}", ""},
        {"{numberOfCellsInTableView: function () { return 3; }, tableCellSizeForIndex: function () { return "
         "'x'; },"
         " tableCellAtIndex: function () { return new cc.TableViewCell(); }}",
         ""},
        {"{numberOfCellsInTableView: function () { return 3; }, cellSizeForTable: function () {"
         " return cc.size(100, 40); }, tableCellAtIndex: function () { return {}; }}",
         ""},
        {"{numberOfCellsInTableView: function () { return 3; }, cellSizeForTable: function () {"
         " return cc.size(100, 40); }, tableCellAtIndex: function () { throw new Error('no cell'); }}",
         ""},
        // One cell handed out for every index is loaded once.
        {"{numberOfCellsInTableView: function () { return 3; }, cellSizeForTable: function () {"
         " return cc.size(100, 40); }, tableCellAtIndex: function () { return one; }}",
         "0:-1"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();  // converters' error lines
        const std::string result =
            evalToString((std::string("var one = new cc.TableViewCell(); table.setDataSource(") + c.source +
                          "); table.reloadData(); table.setContentOffset(cc.p(0, -10)); loaded()")
                             .c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.loaded) << c.source;
        EXPECT_FALSE(JS_IsExceptionPending(testCore()->getGlobalContext())) << c.source;
    }
    EXPECT_NE(std::string(ScriptingCore::getLastReport()).find("no cell"), std::string::npos);
    director.frames(2);
    EXPECT_EQ(evalToString("table.setDataSource(source); table.reloadData();"
                           " table.setContentOffset(cc.p(0, -600)); loaded()"),
              "0:0,1:1,2:2,3:3,4:4");
}

TEST_F(TableViewBindingTest, RejectedCalls) {
    const struct {
        const char* call;
        const char* outcome;
    } cases[] = {
        {"cc.TableView.create(5, cc.size(1, 1))", "threw:Error processing arguments"},
        {"cc.TableView.create(source)", "threw:Invalid number of arguments"},
        {"table.cellAtIndex()", "threw:Invalid number of arguments"},
        {"table.removeCellAtIndex('x')", "threw:Error processing arguments"},
        {"table.setDelegate(1)", "threw:Error processing arguments"},
        {"table.reloadData.call(scene)", "threw:Invalid Native Object"},
        {"cc.ScrollView.create(cc.size(1, 1), {})", "threw:Invalid Native Object"},
        {"new cc.TableViewCell().getIdx()", "ok:4294967295"},
        {"table.cellAtIndex(-1)", "ok:null"},
        {"table.getDirection() === cc.SCROLLVIEW_DIRECTION_VERTICAL", "ok:true"},
        {"cc.ScrollView.create(cc.size(3, 4)).getViewSize().height", "ok:4"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const std::string result = outcome(c.call);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.outcome) << c.call;
    }
}
