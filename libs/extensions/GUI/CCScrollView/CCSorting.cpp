#include "GUI/CCScrollView/CCSorting.h"

#include <algorithm>

NS_CC_EXT_BEGIN

namespace {

CCObject* asObject(CCSortableObject* object) {
    return dynamic_cast<CCObject*>(object);
}

}  // namespace

CCArrayForObjectSorting::~CCArrayForObjectSorting() {
    removeAllObjects();
}

CCArrayForObjectSorting* CCArrayForObjectSorting::create() {
    CCArrayForObjectSorting* array = new CCArrayForObjectSorting();
    array->autorelease();
    return array;
}

unsigned int CCArrayForObjectSorting::lowerBound(unsigned int objectID) const {
    auto it = std::lower_bound(m_objects.begin(), m_objects.end(), objectID,
                               [](CCSortableObject* o, unsigned int id) { return o->getObjectID() < id; });
    return static_cast<unsigned int>(it - m_objects.begin());
}

void CCArrayForObjectSorting::insertSortedObject(CCSortableObject* object) {
    const unsigned int id = object->getObjectID();
    auto it = std::upper_bound(m_objects.begin(), m_objects.end(), id,
                               [](unsigned int key, CCSortableObject* o) { return key < o->getObjectID(); });
    asObject(object)->retain();
    m_objects.insert(it, object);
}

void CCArrayForObjectSorting::removeSortedObject(CCSortableObject* object) {
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end()) {
        return;
    }
    m_objects.erase(it);
    asObject(object)->release();
}

void CCArrayForObjectSorting::removeAllObjects() {
    // Taken out first: a release may set off code that looks at the list.
    std::vector<CCSortableObject*> doomed;
    doomed.swap(m_objects);
    for (CCSortableObject* object : doomed) {
        asObject(object)->release();
    }
}

unsigned int CCArrayForObjectSorting::indexOfSortedObject(CCSortableObject* object) {
    return lowerBound(object->getObjectID());
}

CCSortableObject* CCArrayForObjectSorting::objectWithObjectID(unsigned int objectID) {
    const unsigned int at = lowerBound(objectID);
    return at < count() && m_objects[at]->getObjectID() == objectID ? m_objects[at] : nullptr;
}

NS_CC_EXT_END
