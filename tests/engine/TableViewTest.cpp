#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "DirectorFrames.h"
#include "GUI/CCScrollView/CCSorting.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// Items of one size; cells come from the free list first.
class Source : public CCTableViewDataSource, public CCTableViewDelegate {
public:
    unsigned int count = 20;
    CCSize size = CCSize(100, 100);
    bool reuse = true;
    int created = 0;
    std::vector<unsigned int> recycled;
    std::vector<unsigned int> touched;
    // Run once, at the next call of their kind, as a script would from inside the callback.
    std::function<void(CCTableView*)> whenCellAsked;
    std::function<void(CCTableView*)> whenSized;
    std::function<void(CCTableView*)> whenRecycling;

    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int) override {
        runOnce(whenCellAsked, table);
        CCTableViewCell* cell = reuse ? table->dequeueCell() : nullptr;
        if (!cell) {
            cell = CCTableViewCell::create();
            ++created;
        }
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return count; }
    CCSize tableCellSizeForIndex(CCTableView* table, unsigned int) override {
        runOnce(whenSized, table);
        return size;
    }
    void tableCellTouched(CCTableView*, CCTableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) override {
        recycled.push_back(cell->getIdx());
        runOnce(whenRecycling, table);
    }

private:
    static void runOnce(std::function<void(CCTableView*)>& hook, CCTableView* table) {
        std::function<void(CCTableView*)> taken;
        taken.swap(hook);
        if (taken) {
            taken(table);
        }
    }
};

// Each cell it gives is owned by a holder node alone, which lets go of it when the table next asks for a
// size.
class HeldCellSource : public Source {
public:
    HeldCellSource() : holder(CCNode::create()) { holder->retain(); }
    ~HeldCellSource() override { holder->release(); }

    CCTableViewCell* tableCellAtIndex(CCTableView*, unsigned int) override {
        CCTableViewCell* cell = new CCTableViewCell();
        cell->init();
        holder->addChild(cell);
        cell->release();
        whenSized = [this](CCTableView*) { holder->removeAllChildrenWithCleanup(true); };
        return cell;
    }

    CCNode* holder;
};

// A table in the running scene; frames are 0.05 s long, so a slide takes four.
class TableViewTest : public testing::Test {
protected:
    void SetUp() override {
        CCScene* scene = CCScene::create();
        CCDirector::sharedDirector()->runWithScene(scene);
        director.frame();
        this->scene = scene;
    }

    // Horizontal cells 100 wide in a view 500 wide (or as asked), scrolled to show indices 3 to 7.
    CCTableView* table(CCScrollViewDirection direction = kCCScrollViewDirectionHorizontal,
                       float viewExtent = 500, float offset = -300) {
        CCTableView* view = CCTableView::create(&source, CCSize(viewExtent, 100), nullptr);
        view->setDirection(direction);
        view->setDelegate(&source);
        scene->addChild(view);
        view->reloadData();
        if (direction == kCCScrollViewDirectionHorizontal) {
            view->setContentOffset(CCPoint(offset, 0));
        }
        source.recycled.clear();
        return view;
    }

    // The loaded cells in index order as "index@x,y", from the container's children.
    static std::string cells(CCTableView* view) {
        std::vector<CCTableViewCell*> list;
        for (CCNode* child : view->getContainer()->getChildren()) {
            if (auto* cell = dynamic_cast<CCTableViewCell*>(child)) {
                list.push_back(cell);
            }
        }
        std::sort(list.begin(), list.end(),
                  [](CCTableViewCell* a, CCTableViewCell* b) { return a->getIdx() < b->getIdx(); });
        std::string text;
        for (CCTableViewCell* cell : list) {
            EXPECT_EQ(view->cellAtIndex(cell->getIdx()), cell);
            text += (text.empty() ? "" : " ") + std::to_string(cell->getIdx()) + "@" +
                    std::to_string(std::lround(cell->getPositionX())) + "," +
                    std::to_string(std::lround(cell->getPositionY()));
        }
        return text;
    }

    void frames(int n) { director.frames(n, 0.05); }

    DirectorFrames director;
    CCScene* scene = nullptr;
    Source source;
};

}  // namespace

TEST(SortingTest, ObjectsStayInOrderOfTheirIds) {
    CCArrayForObjectSorting* array = CCArrayForObjectSorting::create();
    std::vector<CCTableViewCell*> cells;
    for (unsigned int id : {7u, 3u, 5u, 3u}) {
        cells.push_back(CCTableViewCell::create());
        cells.back()->setIdx(id);
        array->insertSortedObject(cells.back());
    }
    std::string ids;
    for (unsigned int i = 0; i < array->count(); ++i) {
        ids += std::to_string(array->objectAtIndex(i)->getObjectID());
    }
    EXPECT_EQ(ids, "3357");
    EXPECT_EQ(array->objectAtIndex(1), cells[3]);  // after the equal id put in before it
    EXPECT_EQ(array->indexOfSortedObject(cells[0]), 3u);
    EXPECT_EQ(array->objectWithObjectID(5), cells[2]);
    EXPECT_EQ(array->objectWithObjectID(4), nullptr);
    array->removeSortedObject(cells[1]);
    array->removeSortedObject(cells[1]);
    EXPECT_EQ(array->count(), 3u);
    EXPECT_EQ(array->objectWithObjectID(3), cells[3]);
    EXPECT_EQ(array->lastObject(), cells[0]);
}

TEST_F(TableViewTest, ScrollingLoadsTheCellsInViewAndRecyclesTheRest) {
    CCTableView* view = table();
    EXPECT_EQ(cells(view), "3@300,0 4@400,0 5@500,0 6@600,0 7@700,0");
    const int made = source.created;

    const struct {
        float offset;
        const char* loaded;
        std::vector<unsigned int> recycled;
    } cases[] = {
        {-350, "3@300,0 4@400,0 5@500,0 6@600,0 7@700,0 8@800,0", {}},
        {-400, "4@400,0 5@500,0 6@600,0 7@700,0 8@800,0", {3}},
        {-1500, "15@1500,0 16@1600,0 17@1700,0 18@1800,0 19@1900,0", {4, 5, 6, 7, 8}},
        {-1700, "17@1700,0 18@1800,0 19@1900,0", {15, 16}},          // past the end
        {0, "0@0,0 1@100,0 2@200,0 3@300,0 4@400,0", {19, 18, 17}},  // from the far end
        {300, "0@0,0 1@100,0", {4, 3, 2}},
        {600, "", {0, 1}},  // nothing in view
    };
    for (const auto& c : cases) {
        source.recycled.clear();
        view->setContentOffset(CCPoint(c.offset, 0));
        EXPECT_EQ(cells(view), c.loaded) << c.offset;
        EXPECT_EQ(source.recycled, c.recycled) << c.offset;
    }
    // Cells were reused: at most one more than a view full was ever made.
    EXPECT_LE(source.created, made + 1);
}

TEST_F(TableViewTest, VerticalTablesFillTopDownOrBottomUp) {
    source.size = CCSize(100, 50);
    const struct {
        CCTableViewVerticalFillOrder order;
        float scroll;  // on from the first offset
        const char* loaded;
    } cases[] = {
        // 20 cells of 50 in a container 1000 high, a view 100 high.
        {kCCTableViewFillBottomUp, 0, "0@0,0 1@0,50"},
        {kCCTableViewFillBottomUp, -120, "2@0,100 3@0,150 4@0,200"},
        {kCCTableViewFillTopDown, 0, "0@0,950 1@0,900"},
        {kCCTableViewFillTopDown, 120, "2@0,850 3@0,800 4@0,750"},
    };
    for (const auto& c : cases) {
        CCTableView* view = CCTableView::create(&source, CCSize(100, 100));
        view->setVerticalFillOrder(c.order);
        scene->addChild(view);
        view->reloadData();
        view->setContentOffset(view->getContentOffset() + CCPoint(0, c.scroll));
        EXPECT_EQ(cells(view), c.loaded) << c.order << " " << c.scroll;
        view->removeFromParentAndCleanup(true);
    }
}

TEST_F(TableViewTest, ATapTouchesTheCellAndADragScrolls) {
    CCTableView* view = table();
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    touches->dispatchTap(CCPoint(150, 50));  // 150 into the view: the cell of index 4
    touches->dispatchTap(CCPoint(650, 50));  // outside the view
    EXPECT_EQ(source.touched, std::vector<unsigned int>{4});

    touches->handleTouchBegan(1, CCPoint(150, 50));
    touches->handleTouchMoved(1, CCPoint(100, 60));
    touches->handleTouchEnded(1, CCPoint(100, 60));
    EXPECT_EQ(source.touched, std::vector<unsigned int>{4});
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -350);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    // Dragging stops at the ends.
    touches->handleTouchBegan(2, CCPoint(10, 50));
    touches->handleTouchMoved(2, CCPoint(490, 50));
    touches->handleTouchEnded(2, CCPoint(490, 50));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
    EXPECT_EQ(cells(view), "0@0,0 1@100,0 2@200,0 3@300,0 4@400,0");
}

TEST_F(TableViewTest, AnimatedOffsetTellsTheDelegateEveryFrame) {
    struct Counter : public CCScrollViewDelegate {
        int calls = 0;
        void scrollViewDidScroll(CCScrollView*) override { ++calls; }
    } counter;
    CCScrollView* view = CCScrollView::create(CCSize(100, 100));
    view->getContainer()->setContentSize(CCSize(1000, 100));
    view->setDelegate(&counter);
    scene->addChild(view);
    view->setContentOffset(CCPoint(-500, 0), true);
    frames(10);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -500);
    EXPECT_GE(counter.calls, 3);
    const int calls = counter.calls;
    frames(2);
    EXPECT_EQ(counter.calls, calls);  // the animation is over
}

TEST_F(TableViewTest, InsertAndUpdateReplaceCells) {
    CCTableView* view = table();
    CCTableViewCell* old = view->cellAtIndex(5);
    source.count = 21;
    view->insertCellAtIndex(5);
    EXPECT_EQ(cells(view), "3@300,0 4@400,0 5@500,0 6@600,0 7@700,0");
    EXPECT_EQ(view->cellAtIndex(6), old);
    view->updateCellAtIndex(6);
    EXPECT_NE(view->cellAtIndex(6), nullptr);
    EXPECT_NE(view->cellAtIndex(6), old);
    view->updateCellAtIndex(12);  // not in the table's view: loaded all the same, as asked
    EXPECT_NE(view->cellAtIndex(12), nullptr);
}

TEST_F(TableViewTest, RemovingAnIndexWithNoLoadedCellChangesNothing) {
    CCTableView* view = table();
    const std::string before = cells(view);
    for (unsigned int idx : {CC_INVALID_INDEX, 2u, 8u, 19u, 40u}) {
        view->removeCellAtIndex(idx);
        EXPECT_EQ(cells(view), before) << idx;
    }
    EXPECT_TRUE(source.recycled.empty());
    EXPECT_EQ(view->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, RemovingACellSlidesTheFollowingOnesBackAndTheNextOneIn) {
    CCTableView* view = table();
    source.reuse = false;  // the free list keeps what goes to it
    CCTableViewCell* removed = view->cellAtIndex(3);
    CCTableViewCell* second = view->cellAtIndex(4);
    const float containerWidth = view->getContainer()->getContentSize().width;
    source.count = 19;
    view->removeCellAtIndex(3);

    // At once: the cell is on the free list, the others have their new indices at their old places, and
    // the new one starts one extent further along x.
    EXPECT_EQ(source.recycled, std::vector<unsigned int>{3});
    EXPECT_EQ(removed->getIdx(), CC_INVALID_INDEX);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(cells(view), "3@400,0 4@500,0 5@600,0 6@700,0 7@800,0");
    EXPECT_EQ(view->cellAtIndex(3), second);
    frames(3);  // the first frame of a move counts as its start
    EXPECT_EQ(cells(view), "3@350,0 4@450,0 5@550,0 6@650,0 7@750,0");
    frames(2);
    EXPECT_EQ(cells(view), "3@300,0 4@400,0 5@500,0 6@600,0 7@700,0");
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().width, containerWidth);
    EXPECT_EQ(view->dequeueCell(), removed);
    EXPECT_EQ(view->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, RemovingTheLastOrOnlyLoadedCellMovesAndLoadsNothing) {
    const struct {
        const char* what;
        unsigned int countBefore;
        float viewExtent;
        unsigned int removed;
        const char* after;
    } cases[] = {
        {"last item", 8, 500, 7, "3@300,0 4@400,0 5@500,0 6@600,0"},
        {"only loaded cell", 20, 100, 3, ""},
    };
    for (const auto& c : cases) {
        source.count = c.countBefore;
        CCTableView* view = table(kCCScrollViewDirectionHorizontal, c.viewExtent);
        source.count = c.countBefore - 1;
        view->removeCellAtIndex(c.removed);
        EXPECT_EQ(cells(view), c.after) << c.what;
        for (CCNode* child : view->getContainer()->getChildren()) {
            EXPECT_EQ(child->numberOfRunningActions(), 0u) << c.what;
        }
        view->removeFromParentAndCleanup(true);
    }
}

TEST_F(TableViewTest, ASecondRemovalDuringTheSlidesEndsWithEveryCellInItsPlace) {
    CCTableView* view = table();
    source.count = 19;
    view->removeCellAtIndex(3);
    frames(2);
    CCTableViewCell* twiceMoved = view->cellAtIndex(4);
    source.count = 18;
    view->removeCellAtIndex(3);
    // The first slide goes on beside the second.
    EXPECT_EQ(twiceMoved->numberOfRunningActions(), 2u);
    EXPECT_EQ(twiceMoved->getIdx(), 3u);
    frames(8);
    EXPECT_EQ(cells(view), "3@300,0 4@400,0 5@500,0 6@600,0 7@700,0");
}

TEST_F(TableViewTest, TopDownCellsSlideUpAndTheNewOneComesInSideways) {
    source.size = CCSize(100, 50);
    CCTableView* view = CCTableView::create(&source, CCSize(100, 300));
    view->setVerticalFillOrder(kCCTableViewFillTopDown);
    scene->addChild(view);
    view->reloadData();
    // 20 cells of 50 in a container 1000 high, index 0 at the top: 0 to 5 in view.
    CCTableViewCell* fifth = view->cellAtIndex(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_FLOAT_EQ(fifth->getPositionY(), 700);
    source.count = 19;
    view->removeCellAtIndex(0);
    frames(5);
    EXPECT_EQ(fifth->getIdx(), 4u);
    EXPECT_FLOAT_EQ(fifth->getPositionY(), 750);  // one height up
    // The newly loaded index 5 started one extent (50) to the right and slid back to x 0.
    CCTableViewCell* added = view->cellAtIndex(5);
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->getPositionX(), 0);
    EXPECT_FLOAT_EQ(added->getPositionY(), 700);
}

TEST_F(TableViewTest, ADataSourceTakenAwayInsideACallbackEndsThePassWithoutANewCell) {
    const struct {
        const char* what;
        std::function<void(CCTableView*)> Source::*during;
        std::function<void(CCTableView*)> pass;
        const char* loaded;
        float containerWidth;
    } cases[] = {
        {"reload", &Source::whenSized, [](CCTableView* view) { view->reloadData(); }, "", 0},
        {"update, recycling", &Source::whenRecycling, [](CCTableView* view) { view->updateCellAtIndex(0); },
         "1@100,0 2@200,0 3@300,0 4@400,0", 2000},
        {"update, cell asked for", &Source::whenCellAsked,
         [](CCTableView* view) { view->updateCellAtIndex(6); }, "0@0,0 1@100,0 2@200,0 3@300,0 4@400,0",
         2000},
        {"remove", &Source::whenSized,
         [this](CCTableView* view) {
             source.count = 19;
             view->removeCellAtIndex(0);
         },
         "0@100,0 1@200,0 2@300,0 3@400,0", 2000},
    };
    for (const auto& c : cases) {
        source.count = 20;
        CCTableView* view = table(kCCScrollViewDirectionHorizontal, 500, 0);
        source.*c.during = [](CCTableView* t) { t->setDataSource(nullptr); };
        c.pass(view);
        EXPECT_EQ(cells(view), c.loaded) << c.what;
        EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().width, c.containerWidth) << c.what;
        // From here on it is a table without a data source.
        view->setContentOffset(CCPoint(-100, 0));
        EXPECT_EQ(cells(view), "") << c.what;
        view->removeFromParentAndCleanup(true);
    }
}

TEST_F(TableViewTest, ACellWhoseOwnerLetsGoOfItWhileItIsPlacedIsKeptByTheTable) {
    HeldCellSource held;
    held.size = CCSize(100, 50);
    CCTableView* view = CCTableView::create(&held, CCSize(100, 100));
    view->setVerticalFillOrder(kCCTableViewFillTopDown);
    scene->addChild(view);
    view->reloadData();
    EXPECT_EQ(cells(view), "0@0,950 1@0,900");
    EXPECT_EQ(held.holder->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, AContainerTakenOutOfItsViewStaysTheViewsContainer) {
    CCTableView* view = table();
    frames(1);  // the container's only owner is now the view
    CCNode* container = view->getContainer();
    container->removeFromParentAndCleanup(true);
    view->setContentOffset(CCPoint(-400, 0));
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -400);
    EXPECT_EQ(cells(view), "4@400,0 5@500,0 6@600,0 7@700,0 8@800,0");
}
