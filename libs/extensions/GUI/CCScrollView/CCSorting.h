#ifndef CC_EXT_SORTING_H
#define CC_EXT_SORTING_H

#include <vector>

#include "cocoa/CCObject.h"
#include "include/CCPlatformMacros.h"

NS_CC_EXT_BEGIN

// The index of nothing: all 32 bits set.
static const unsigned int CC_INVALID_INDEX = 0xffffffffu;

// An object with an id that orders it in a CCArrayForObjectSorting.
class CCSortableObject {
public:
    virtual ~CCSortableObject() {}
    virtual void setObjectID(unsigned int objectID) = 0;
    virtual unsigned int getObjectID() = 0;
};

// Objects in ascending order of their ids, each retained while listed. Every object put in must also be a
// CCObject. An id changed while listed must keep the order (the table view shifts whole runs of cells).
class CCArrayForObjectSorting : public CCObject {
public:
    ~CCArrayForObjectSorting() override;
    // Autoreleased.
    static CCArrayForObjectSorting* create();

    // Goes after every object of a lower or equal id.
    void insertSortedObject(CCSortableObject* object);
    // Nothing when the object is not listed.
    void removeSortedObject(CCSortableObject* object);
    void removeAllObjects();
    // The position of the first object whose id is not lower than the object's: where it is, or would go.
    unsigned int indexOfSortedObject(CCSortableObject* object);
    // The first object with the id, or null.
    CCSortableObject* objectWithObjectID(unsigned int objectID);

    unsigned int count() const { return static_cast<unsigned int>(m_objects.size()); }
    CCSortableObject* objectAtIndex(unsigned int index) const { return m_objects[index]; }
    // Null when empty.
    CCSortableObject* lastObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }

private:
    unsigned int lowerBound(unsigned int objectID) const;

    std::vector<CCSortableObject*> m_objects;
};

NS_CC_EXT_END

#endif
