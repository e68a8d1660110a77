#include "GUI/CCEditBox/CCEditBox.h"

#include "CCDirector.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "menu_nodes/CCMenu.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

NS_CC_EXT_BEGIN

namespace {
// Neither holds a reference: a box that goes clears itself from both.
CCEditBox* s_focused = nullptr;
CCEditBox* s_lastMade = nullptr;

// The length in bytes of the first `maxChars` UTF-8 characters of `text` (all of it when it has fewer).
// A character is a lead byte with the continuation bytes (10xxxxxx) after it.
size_t utf8Prefix(const std::string& text, int maxChars) {
    int chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && chars++ == maxChars)
            return i;
    }
    return text.size();
}
}  // namespace

CCEditBox::~CCEditBox() {
    if (s_focused == this)
        s_focused = nullptr;
    if (s_lastMade == this)
        s_lastMade = nullptr;
}

CCEditBox* CCEditBox::typingTarget() {
    return s_focused != nullptr ? s_focused : s_lastMade;
}

CCEditBox* CCEditBox::create(const CCSize& size, CCScale9Sprite* normalBackground,
                             CCScale9Sprite* pressedBackground, CCScale9Sprite* disabledBackground) {
    CCEditBox* box = new CCEditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normalBackground, pressedBackground,
                                              disabledBackground)) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normalBackground,
                                                CCScale9Sprite* pressedBackground,
                                                CCScale9Sprite* disabledBackground) {
    if (!CCNodeRGBA::init())
        return false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(size);
    m_pNormalBackground = normalBackground;
    addBackground(normalBackground, true);
    addBackground(pressedBackground, false);
    addBackground(disabledBackground, false);
    s_lastMade = this;
    return true;
}

void CCEditBox::onEnter() {
    CCNodeRGBA::onEnter();
    // Before the menus, without claiming the touch: a tap that focuses a box may still press a button.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kCCMenuHandlerPriority - 1,
                                                                            false);
}

void CCEditBox::onExit() {
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    CCNodeRGBA::onExit();
}

bool CCEditBox::ccTouchBegan(CCTouch* touch, CCEvent*) {
    const CCPoint p = convertToNodeSpace(touch->getLocation());
    const CCSize& size = getContentSize();
    if (isVisible() && p.x >= 0 && p.x < size.width && p.y >= 0 && p.y < size.height)
        s_focused = this;
    return false;
}

void CCEditBox::addBackground(CCScale9Sprite* background, bool visible) {
    if (background == nullptr)
        return;
    const CCSize& size = getContentSize();
    background->setPreferredSize(size);
    background->setAnchorPoint(CCPoint(0.5f, 0.5f));
    background->setPosition(size.width / 2, size.height / 2);
    background->setVisible(visible);
    addChild(background);
}

void CCEditBox::setText(const char* text) {
    m_text = text != nullptr ? text : "";
    if (m_nMaxLength > 0)
        m_text.resize(utf8Prefix(m_text, m_nMaxLength));
}

void CCEditBox::setPlaceHolder(const char* placeHolder) {
    m_placeHolder = placeHolder != nullptr ? placeHolder : "";
}

NS_CC_EXT_END
