#ifndef CC_EXT_EDIT_BOX_H
#define CC_EXT_EDIT_BOX_H

#include <string>

#include "base_nodes/CCNodeRGBA.h"
#include "include/CCPlatformMacros.h"
#include "include/ccTypes.h"
#include "touch_dispatcher/CCTouchDelegate.h"

NS_CC_EXT_BEGIN

class CCScale9Sprite;

enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone,
    kKeyboardReturnTypeSend,
    kKeyboardReturnTypeSearch,
    kKeyboardReturnTypeGo,
};

// A one-line text field of the given size, anchored at its centre, on a nine-slice background. There is
// no keyboard here: the host's keyboard (or a test) enters the text with setText. The box keeps its
// text, placeholder, font colour, maximum length and return type; its backgrounds are children laid
// over the whole box, of which the normal one shows. A touch that begins on a box in the running scene
// gives it the focus, and passes on to whatever lies below.
class CCEditBox : public CCNodeRGBA, public CCTouchDelegate {
public:
    ~CCEditBox() override;

    // Where typed text goes: the box that has the focus, else the last one made; null when neither
    // exists any more.
    static CCEditBox* typingTarget();

    // Autoreleased. Any background may be null, and the size 0 x 0.
    static CCEditBox* create(const CCSize& size, CCScale9Sprite* normalBackground,
                             CCScale9Sprite* pressedBackground = nullptr,
                             CCScale9Sprite* disabledBackground = nullptr);

    bool initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normalBackground,
                                         CCScale9Sprite* pressedBackground,
                                         CCScale9Sprite* disabledBackground);

    // UTF-8. Keeps at most the maximum length in characters, not bytes, cut between two characters.
    // Null counts as empty.
    void setText(const char* text);
    // UTF-8; "" until a text is entered.
    const char* getText() const { return m_text.c_str(); }
    void setPlaceHolder(const char* placeHolder);
    const char* getPlaceHolder() const { return m_placeHolder.c_str(); }
    void setFontColor(const ccColor3B& color) { m_fontColor = color; }
    const ccColor3B& getFontColor() const { return m_fontColor; }
    // The most characters a text may have; 0 or less: no limit (the default). It applies to texts entered
    // afterwards, as a keyboard would.
    void setMaxLength(int maxLength) { m_nMaxLength = maxLength; }
    int getMaxLength() const { return m_nMaxLength; }
    void setReturnType(KeyboardReturnType returnType) { m_eReturnType = returnType; }
    KeyboardReturnType getReturnType() const { return m_eReturnType; }

    CCScale9Sprite* getBackgroundSprite() const { return m_pNormalBackground; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

private:
    void addBackground(CCScale9Sprite* background, bool visible);

    CCScale9Sprite* m_pNormalBackground = nullptr;  // a child; the child list holds it
    std::string m_text;
    std::string m_placeHolder;
    ccColor3B m_fontColor = ccWHITE;
    int m_nMaxLength = 0;
    KeyboardReturnType m_eReturnType = kKeyboardReturnTypeDefault;
};

NS_CC_EXT_END

#endif
