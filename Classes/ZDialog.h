#ifndef ZELVO_ZDIALOG_H
#define ZELVO_ZDIALOG_H

#include "base_nodes/CCNode.h"

// Told when the dialog's confirm button is pressed.
class ZDialogDelegateProtocol {
public:
    virtual void onSure() = 0;
    // The dialog has no cancel control and never calls this.
    virtual void onCancel() {}
};

// A dialog of a title, a message and one confirm button, centred on its origin. It neither hides nor
// removes itself: its owner does. Main thread only.
class ZDialog : public cocos2d::CCNode {
public:
    // Autoreleased, or null when it cannot be built. Title and message are UTF-8.
    static ZDialog* create(const char* title, const char* message, int fontSize);

    bool init(const char* title, const char* message, int fontSize);
    // Not retained.
    void setDelegate(ZDialogDelegateProtocol* delegate) { _delegate = delegate; }
    // The confirm button's handler: tells the delegate, if any, each time.
    void sureCallback(cocos2d::CCObject* sender);

private:
    ZDialogDelegateProtocol* _delegate = nullptr;
};

#endif
