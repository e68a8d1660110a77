#ifndef CC_EXT_TABLE_VIEW_CELL_H
#define CC_EXT_TABLE_VIEW_CELL_H

#include "GUI/CCScrollView/CCSorting.h"
#include "base_nodes/CCNode.h"

NS_CC_EXT_BEGIN

// One row (or column) of a table view; its index is its sort key in the table's list of used cells.
class CCTableViewCell : public CCNode, public CCSortableObject {
public:
    // Autoreleased, with the invalid index.
    static CCTableViewCell* create();

    unsigned int getIdx() const { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // Back to the invalid index, as a cell on the free list is.
    virtual void reset() { m_uIdx = CC_INVALID_INDEX; }

    void setObjectID(unsigned int objectID) override { m_uIdx = objectID; }
    unsigned int getObjectID() override { return m_uIdx; }

private:
    unsigned int m_uIdx = CC_INVALID_INDEX;
};

NS_CC_EXT_END

#endif
