#ifndef CC_KEYPAD_DELEGATE_H
#define CC_KEYPAD_DELEGATE_H

namespace cocos2d {

// Receives the back and menu keys from the keypad dispatcher. A plain interface: implementers that are
// also engine objects derive from CCObject as a second base.
class CCKeypadDelegate {
public:
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual ~CCKeypadDelegate() = default;
};

}  // namespace cocos2d

#endif
