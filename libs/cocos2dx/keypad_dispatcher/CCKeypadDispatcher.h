#ifndef CC_KEYPAD_DISPATCHER_H
#define CC_KEYPAD_DISPATCHER_H

#include <cstddef>
#include <vector>

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCKeypadDelegate;

enum ccKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
};

// Delivers the back and menu keys to every registered delegate, in the order they were added. The
// dispatcher does not own its delegates. A delegate may add or remove delegates while a key is being
// delivered: one removed before its turn is skipped, one added is first called for the next key.
// Main thread only.
class CCKeypadDispatcher : public CCObject {
public:
    // Adding a delegate that is registered already, or null, changes nothing.
    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);

    // Returns whether any delegate received the key.
    bool dispatchKeypadMSG(ccKeypadMSGType msgType);

    size_t getDelegateCount() const;

private:
    std::vector<CCKeypadDelegate*> m_delegates;  // null marks a slot removed during a dispatch
    int m_dispatchDepth = 0;
};

}  // namespace cocos2d

#endif
