#ifndef CC_AUTORELEASE_POOL_H
#define CC_AUTORELEASE_POOL_H

#include <cstddef>
#include <vector>

namespace cocos2d {

class CCObject;

// The one pool of the main thread: each entry owns one reference, given up when the director drains the
// pool at the end of a frame.
class CCAutoreleasePool {
public:
    static CCAutoreleasePool* sharedPool();

    void addObject(CCObject* object);
    // Drops every entry of the object without releasing it (the object is being destroyed).
    void removeObject(CCObject* object);
    // Releases every entry, also those added by destructors during the drain.
    void drain();
    size_t size() const;  // live entries

private:
    std::vector<CCObject*> m_objects;
};

}  // namespace cocos2d

#endif
