#include "cocoa/CCAutoreleasePool.h"

#include <algorithm>

#include "cocoa/CCObject.h"

namespace cocos2d {

CCAutoreleasePool* CCAutoreleasePool::sharedPool() {
    // Never destroyed: objects released during static destruction may still ask for it.
    static CCAutoreleasePool* pool = new CCAutoreleasePool();
    return pool;
}

void CCAutoreleasePool::addObject(CCObject* object) {
    m_objects.push_back(object);
    ++object->m_uAutoReleaseCount;
}

void CCAutoreleasePool::removeObject(CCObject* object) {
    // Entries are blanked, not erased, so that a drain in progress keeps its place.
    std::replace(m_objects.begin(), m_objects.end(), object, static_cast<CCObject*>(nullptr));
    object->m_uAutoReleaseCount = 0;
}

void CCAutoreleasePool::drain() {
    // Indexes, not iterators: releases may add entries (destructors that autorelease) or blank them.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CCObject* object = m_objects[i];
        if (object == nullptr) continue;
        m_objects[i] = nullptr;
        --object->m_uAutoReleaseCount;
        object->release();
    }
    m_objects.clear();
}

size_t CCAutoreleasePool::size() const {
    return static_cast<size_t>(
        std::count_if(m_objects.begin(), m_objects.end(), [](CCObject* o) { return o != nullptr; }));
}

}  // namespace cocos2d
