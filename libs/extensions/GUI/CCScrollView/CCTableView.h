#ifndef CC_EXT_TABLE_VIEW_H
#define CC_EXT_TABLE_VIEW_H

#include <set>
#include <vector>

#include "GUI/CCScrollView/CCScrollView.h"
#include "GUI/CCScrollView/CCTableViewCell.h"

NS_CC_EXT_BEGIN

class CCTableView;

enum CCTableViewVerticalFillOrder {
    kCCTableViewFillTopDown = 0,  // index 0 at the top of the container
    kCCTableViewFillBottomUp,
};

class CCTableViewDelegate : public CCScrollViewDelegate {
public:
    // A touch went down and up on the cell without dragging the table.
    virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
    // The cell is about to go to the free list.
    virtual void tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    void scrollViewDidScroll(CCScrollView* view) override { (void)view; }
};

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() {}
    // The cell's extent along the scroll direction is what the table uses of it.
    virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned int idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual CCSize cellSizeForTable(CCTableView* table) {
        (void)table;
        return CCSizeZero;
    }
    // A cell for the index, best one from dequeueCell; null loads nothing.
    virtual CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
};

// A scroll view whose container holds one cell per item of a data source, laid out one after another
// along the direction (vertical by default). Only the cells in view are loaded: scrolling sends the cells
// that leave the view to the free list, from which dequeueCell hands them back for reuse, and asks the
// data source for those that enter it. Neither the data source nor the delegate is retained. Operations
// that call out keep the table alive until they return.
class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    ~CCTableView() override;
    // Autoreleased; call reloadData once the data source is ready.
    static CCTableView* create(CCTableViewDataSource* dataSource, const CCSize& size,
                               CCNode* container = nullptr);

    bool initWithViewSize(const CCSize& size, CCNode* container = nullptr) override;

    CCTableViewDataSource* getDataSource() const { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getDelegate() const { return m_pTableViewDelegate; }
    void setDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

    // Reloads the cells when the order changes.
    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() const { return m_eVordering; }
    void setDirection(CCScrollViewDirection direction) override;

    // Recycles every cell, asks the data source again and loads the cells in view. The first reload, and
    // the first after the direction or fill order changed, scrolls to index 0.
    void reloadData();
    // Replaces the cell of the index, when it is in the table, by a new one from the data source.
    void updateCellAtIndex(unsigned int idx);
    // The data source already counts the new item: the cells from the index on move one place on, and the
    // new one is loaded.
    void insertCellAtIndex(unsigned int idx);
    // The data source already leaves the item out: its cell goes at once, the cells after it slide back
    // one place over 0.2 s, and the cell that then enters at the end slides in. Nothing happens when the
    // item has no cell loaded.
    void removeCellAtIndex(unsigned int idx);
    // A cell from the free list, autoreleased, or null.
    CCTableViewCell* dequeueCell();
    // The loaded cell of the index, or null.
    CCTableViewCell* cellAtIndex(unsigned int idx);

    void scrollViewDidScroll(CCScrollView* view) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    // Moves the cell to the place of the index over 0.2 s and gives it that index; a null cell is ignored.
    void _setIndexForCellByAnimate(unsigned int idx, CCTableViewCell* cell);

protected:
    // Where the cell of the index starts along the direction: (start, 0) or (0, start).
    CCPoint __offsetFromIndex(unsigned int idx);
    // The cell's place in the container, measured from the top in the top-down order.
    CCPoint _offsetFromIndex(unsigned int idx);
    void _setIndexForCell(unsigned int idx, CCTableViewCell* cell);
    void _addCellIfNecessary(CCTableViewCell* cell);
    void _moveCellOutOfSight(CCTableViewCell* cell);
    // Rebuilds the position table from the data source: entry i is the sum of the extents before cell i,
    // with one entry more after the last cell.
    void _updateCellPositions();
    // The container's size from the position table; scrolls to index 0 when asked to.
    void _updateContentSize(bool scrollToStart);

private:
    bool isHorizontal() const { return getDirection() == kCCScrollViewDirectionHorizontal; }
    // The items the position table covers, at most what the data source counts now.
    unsigned int cellCount();
    // Whether a script called from the table has set the data source to null; the table is then one
    // without a data source, whose position table is {0}, and the pass that asks goes no further.
    bool lostDataSource();
    // The index of the cell that covers the distance along the fill (clamped to the table), or
    // CC_INVALID_INDEX when no cell does.
    unsigned int indexAtDistance(float distance) const;
    bool isUsed(CCTableViewCell* cell) const;
    void takeFromFreeList(CCTableViewCell* cell);
    CCTableViewCell* usedCellAt(unsigned int position) const;
    CCTableViewCell* lastUsedCell() const;

    CCTableViewDataSource* m_pDataSource = nullptr;
    CCTableViewDelegate* m_pTableViewDelegate = nullptr;
    CCTableViewVerticalFillOrder m_eVordering = kCCTableViewFillBottomUp;
    std::set<unsigned int> m_pIndices;                // the indices of the loaded cells
    CCArrayForObjectSorting* m_pCellsUsed = nullptr;  // sorted by index, retained
    std::vector<CCTableViewCell*> m_pCellsFreed;      // each retained
    std::vector<float> m_vCellsPositions;
    bool m_bPlaced = false;  // the offset was put at index 0 for the current direction and fill order
};

NS_CC_EXT_END

#endif
