/*
 * Delivers back and menu keys to an ordered delegate list. A removal during a dispatch nulls the
 * slot rather than erasing it. A depth counter lets only the outermost dispatch compact the list
 * once it finishes.
 */
#include "keypad_dispatcher/CCKeypadDispatcher.h"

#include <algorithm>

#include "keypad_dispatcher/CCKeypadDelegate.h"

namespace cocos2d {

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    // The linear search keeps each delegate in the list at most once.
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
        m_delegates.push_back(delegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    const auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (!delegate || it == m_delegates.end()) {
        return;
    }
    // Erasing would shift the slots a running dispatch is walking; the slot is compacted afterwards.
    if (m_dispatchDepth > 0) {
        *it = nullptr;
    } else {
        m_delegates.erase(it);
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType msgType) {
    // Any other message type returns false before the depth changes.
    if (msgType != kTypeBackClicked && msgType != kTypeMenuClicked) {
        return false;
    }
    bool delivered = false;
    ++m_dispatchDepth;
    // Delegates added during the dispatch sit beyond `count` and wait for the next key.
    const size_t count = m_delegates.size();
    // Example: with delegates A and B, if A removes B, slot 1 becomes null and B is skipped. If A
    // adds C, count stays 2 and C waits.
    for (size_t i = 0; i < count; ++i) {
        CCKeypadDelegate* delegate = m_delegates[i];
        if (!delegate) {
            continue;
        }
        delivered = true;
        if (msgType == kTypeBackClicked) {
            delegate->keyBackClicked();
        } else {
            delegate->keyMenuClicked();
        }
    }
    // Only the outermost dispatch compacts, so nested dispatches never shift slots an outer loop
    // still indexes.
    if (--m_dispatchDepth == 0) {
        m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), nullptr), m_delegates.end());
    }
    return delivered;
}

size_t CCKeypadDispatcher::getDelegateCount() const {
    return static_cast<size_t>(std::count_if(m_delegates.begin(), m_delegates.end(),
                                             [](CCKeypadDelegate* d) { return d != nullptr; }));
}

}  // namespace cocos2d
