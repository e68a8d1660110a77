#include "GUI/CCScrollView/CCTableView.h"

#include <algorithm>

#include "actions/CCActionInterval.h"
#include "touch_dispatcher/CCTouch.h"

NS_CC_EXT_BEGIN

namespace {

const float kSlideDuration = 0.2f;

}  // namespace

CCTableView::~CCTableView() {
    CC_SAFE_RELEASE(m_pCellsUsed);
    for (CCTableViewCell* cell : m_pCellsFreed) {
        cell->release();
    }
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, const CCSize& size, CCNode* container) {
    CCTableView* table = new CCTableView();
    if (!table->initWithViewSize(size, container)) {
        table->release();
        return nullptr;
    }
    table->setDataSource(dataSource);
    table->autorelease();
    return table;
}

bool CCTableView::initWithViewSize(const CCSize& size, CCNode* container) {
    if (!CCScrollView::initWithViewSize(size, container)) {
        return false;
    }
    m_pCellsUsed = new CCArrayForObjectSorting();
    CCScrollView::setDelegate(this);
    setDirection(kCCScrollViewDirectionVertical);
    return true;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order) {
    if (order == m_eVordering) {
        return;
    }
    m_eVordering = order;
    m_bPlaced = false;
    if (m_pCellsUsed->count() > 0) {
        reloadData();
    }
}

void CCTableView::setDirection(CCScrollViewDirection direction) {
    CCScrollView::setDirection(direction);
    m_bPlaced = false;
}

CCTableViewCell* CCTableView::usedCellAt(unsigned int position) const {
    return dynamic_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(position));
}

CCTableViewCell* CCTableView::lastUsedCell() const {
    return dynamic_cast<CCTableViewCell*>(m_pCellsUsed->lastObject());
}

bool CCTableView::isUsed(CCTableViewCell* cell) const {
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        if (usedCellAt(i) == cell) {
            return true;
        }
    }
    return false;
}

void CCTableView::takeFromFreeList(CCTableViewCell* cell) {
    auto it = std::find(m_pCellsFreed.begin(), m_pCellsFreed.end(), cell);
    if (it != m_pCellsFreed.end()) {
        m_pCellsFreed.erase(it);
        cell->release();
    }
}

unsigned int CCTableView::cellCount() {
    const unsigned int counted = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    const size_t covered = m_vCellsPositions.empty() ? 0 : m_vCellsPositions.size() - 1;
    return static_cast<unsigned int>(std::min<size_t>(counted, covered));
}

unsigned int CCTableView::indexAtDistance(float distance) const {
    const size_t count = m_vCellsPositions.empty() ? 0 : m_vCellsPositions.size() - 1;
    if (count == 0 || distance < 0 || distance >= m_vCellsPositions[count]) {
        return CC_INVALID_INDEX;
    }
    auto after = std::upper_bound(m_vCellsPositions.begin(), m_vCellsPositions.begin() + count, distance);
    return static_cast<unsigned int>(after - m_vCellsPositions.begin() - 1);
}

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx) {
    if (m_pIndices.find(idx) == m_pIndices.end()) {
        return nullptr;
    }
    return dynamic_cast<CCTableViewCell*>(m_pCellsUsed->objectWithObjectID(idx));
}

CCTableViewCell* CCTableView::dequeueCell() {
    if (m_pCellsFreed.empty()) {
        return nullptr;
    }
    CCTableViewCell* cell = m_pCellsFreed.front();
    m_pCellsFreed.erase(m_pCellsFreed.begin());
    // The free list's reference goes with the frame.
    cell->autorelease();
    return cell;
}

CCPoint CCTableView::__offsetFromIndex(unsigned int idx) {
    if (m_vCellsPositions.empty()) {
        return CCPointZero;
    }
    const float start = m_vCellsPositions[std::min<size_t>(idx, m_vCellsPositions.size() - 1)];
    return isHorizontal() ? CCPoint(start, 0) : CCPoint(0, start);
}

CCPoint CCTableView::_offsetFromIndex(unsigned int idx) {
    CCPoint offset = __offsetFromIndex(idx);
    if (m_eVordering == kCCTableViewFillTopDown) {
        const CCSize size = m_pDataSource ? m_pDataSource->tableCellSizeForIndex(this, idx) : CCSizeZero;
        offset.y = getContainer()->getContentSize().height - offset.y - size.height;
    }
    return offset;
}

void CCTableView::_setIndexForCell(unsigned int idx, CCTableViewCell* cell) {
    cell->setAnchorPoint(CCPointZero);
    cell->setPosition(_offsetFromIndex(idx));
    cell->setIdx(idx);
}

void CCTableView::_setIndexForCellByAnimate(unsigned int idx, CCTableViewCell* cell) {
    if (!cell) {
        return;
    }
    cell->setAnchorPoint(CCPointZero);
    // A move still running from an earlier call goes on beside this one; the later move, started last,
    // sets the final place.
    cell->runAction(CCMoveTo::create(kSlideDuration, _offsetFromIndex(idx)));
    cell->setIdx(idx);
}

void CCTableView::_addCellIfNecessary(CCTableViewCell* cell) {
    m_pCellsUsed->insertSortedObject(cell);
    m_pIndices.insert(cell->getIdx());
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) {
            cell->removeFromParentAndCleanup(false);
        }
        getContainer()->addChild(cell);
    }
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell* cell) {
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    }
    cell->retain();
    m_pCellsFreed.push_back(cell);
    m_pCellsUsed->removeSortedObject(cell);
    m_pIndices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer()) {
        getContainer()->removeChild(cell, true);
    }
}

bool CCTableView::lostDataSource() {
    if (m_pDataSource) {
        return false;
    }
    m_vCellsPositions.assign(1, 0);
    return true;
}

void CCTableView::_updateCellPositions() {
    const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    m_vCellsPositions.resize(count + 1);
    float current = 0;
    for (unsigned int i = 0; i < count && m_pDataSource; ++i) {
        m_vCellsPositions[i] = current;
        const CCSize size = m_pDataSource->tableCellSizeForIndex(this, i);
        current += isHorizontal() ? size.width : size.height;
    }
    m_vCellsPositions[count] = current;
    lostDataSource();
}

void CCTableView::_updateContentSize(bool scrollToStart) {
    const float extent = m_vCellsPositions.empty() ? 0 : m_vCellsPositions.back();
    const CCSize& view = getViewSize();
    getContainer()->setContentSize(isHorizontal() ? CCSize(extent, view.height) : CCSize(view.width, extent));
    if (!scrollToStart) {
        return;
    }
    if (!isHorizontal() && m_eVordering == kCCTableViewFillTopDown) {
        setContentOffset(CCPoint(0, minContainerOffset().y));
    } else {
        setContentOffset(CCPointZero);
    }
}

void CCTableView::reloadData() {
    KeepAlive keep(this);
    std::vector<CCTableViewCell*> used;
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        used.push_back(usedCellAt(i));
    }
    // From the last: each cell stays on one of the lists meanwhile, so it lives.
    for (auto it = used.rbegin(); it != used.rend(); ++it) {
        if (isUsed(*it)) {
            _moveCellOutOfSight(*it);
        }
    }
    _updateCellPositions();
    _updateContentSize(!m_bPlaced);
    m_bPlaced = true;
    scrollViewDidScroll(this);
}

void CCTableView::updateCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX || idx >= cellCount()) {
        return;
    }
    KeepAlive keep(this);
    if (CCTableViewCell* old = cellAtIndex(idx)) {
        _moveCellOutOfSight(old);
    }
    if (lostDataSource()) {
        return;
    }
    CCTableViewCell* cell = m_pDataSource->tableCellAtIndex(this, idx);
    // A cell the table shows already is not taken twice, nor a second cell for one index.
    if (!cell || isUsed(cell) || cellAtIndex(idx)) {
        return;
    }
    // Its only owner may let go of it while the table asks for its size.
    KeepAlive keepCell(cell);
    _setIndexForCell(idx, cell);
    if (lostDataSource()) {
        return;
    }
    _addCellIfNecessary(cell);
    takeFromFreeList(cell);
}

void CCTableView::insertCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX || !m_pDataSource) {
        return;
    }
    KeepAlive keep(this);
    _updateCellPositions();
    if (idx >= cellCount()) {
        return;
    }
    _updateContentSize(false);
    // Every cell is placed again: in the top-down order the container's new height moves them all.
    m_pIndices.clear();
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        CCTableViewCell* cell = usedCellAt(i);
        const unsigned int at = cell->getIdx() >= idx ? cell->getIdx() + 1 : cell->getIdx();
        _setIndexForCell(at, cell);
        m_pIndices.insert(at);
    }
    updateCellAtIndex(idx);
    scrollViewDidScroll(this);
}

void CCTableView::removeCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX) {
        return;
    }
    CCTableViewCell* cell = cellAtIndex(idx);
    if (!cell) {
        return;
    }
    KeepAlive keep(this);
    const unsigned int position = m_pCellsUsed->indexOfSortedObject(cell);
    _moveCellOutOfSight(cell);
    _updateCellPositions();
    m_pIndices.clear();
    for (unsigned int i = 0; i < position && i < m_pCellsUsed->count(); ++i) {
        m_pIndices.insert(usedCellAt(i)->getIdx());
    }
    for (int i = static_cast<int>(m_pCellsUsed->count()) - 1; i >= static_cast<int>(position); --i) {
        CCTableViewCell* following = usedCellAt(static_cast<unsigned int>(i));
        const unsigned int newIdx = following->getIdx() - 1;
        _setIndexForCellByAnimate(newIdx, following);
        m_pIndices.insert(newIdx);
    }
    CCTableViewCell* last = lastUsedCell();
    if (!last) {
        return;
    }
    // Past the table's end this loads nothing.
    const unsigned int next = last->getIdx() + 1;
    updateCellAtIndex(next);
    CCTableViewCell* added = lastUsedCell();
    // Only a cell the data source really gave for that index slides in.
    if (!added || added->getIdx() != next) {
        return;
    }
    // Along x whatever the direction: in a vertical table the new cell comes in sideways.
    const CCPoint place = added->getPosition();
    added->setPositionX(place.x + (m_vCellsPositions[next] - m_vCellsPositions[next - 1]));
    added->runAction(CCMoveTo::create(kSlideDuration, place));
}

void CCTableView::scrollViewDidScroll(CCScrollView*) {
    KeepAlive keep(this);
    const unsigned int count = cellCount();
    // The part of the fill in view, as distances from where index 0 starts.
    const CCPoint offset = getContentOffset();
    const CCSize& view = getViewSize();
    float from = -offset.y;
    float extent = view.height;
    if (isHorizontal()) {
        from = -offset.x;
        extent = view.width;
    } else if (m_eVordering == kCCTableViewFillTopDown) {
        from = getContainer()->getContentSize().height + offset.y - view.height;
    }
    unsigned int first = CC_INVALID_INDEX;
    unsigned int last = CC_INVALID_INDEX;
    if (count > 0 && from + extent > 0) {
        first = indexAtDistance(std::max(from, 0.0f));
    }
    if (first != CC_INVALID_INDEX) {
        // A cell that starts exactly where the view ends is not in view.
        auto end =
            std::lower_bound(m_vCellsPositions.begin(), m_vCellsPositions.begin() + count, from + extent);
        last = std::max(static_cast<unsigned int>(end - m_vCellsPositions.begin() - 1), first);
    }
    while (CCTableViewCell* cell = m_pCellsUsed->count() > 0 ? usedCellAt(0) : nullptr) {
        if (first != CC_INVALID_INDEX && cell->getIdx() >= first) {
            break;
        }
        _moveCellOutOfSight(cell);
    }
    while (CCTableViewCell* cell = lastUsedCell()) {
        if (first != CC_INVALID_INDEX && cell->getIdx() <= last) {
            break;
        }
        _moveCellOutOfSight(cell);
    }
    if (first != CC_INVALID_INDEX) {
        for (unsigned int i = first; i <= last; ++i) {
            if (m_pIndices.find(i) == m_pIndices.end()) {
                updateCellAtIndex(i);
            }
        }
    }
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->scrollViewDidScroll(this);
    }
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    KeepAlive keep(this);
    const bool tapped = isTouchWithoutDrag(touch);
    CCScrollView::ccTouchEnded(touch, event);
    if (!tapped || !m_pTableViewDelegate) {
        return;
    }
    const CCPoint local = getContainer()->convertToNodeSpace(touch->getLocation());
    float distance = local.y;
    if (isHorizontal()) {
        distance = local.x;
    } else if (m_eVordering == kCCTableViewFillTopDown) {
        distance = getContainer()->getContentSize().height - local.y;
    }
    const unsigned int idx = indexAtDistance(distance);
    if (CCTableViewCell* cell = idx == CC_INVALID_INDEX ? nullptr : cellAtIndex(idx)) {
        m_pTableViewDelegate->tableCellTouched(this, cell);
    }
}

NS_CC_EXT_END
