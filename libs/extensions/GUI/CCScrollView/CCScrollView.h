#ifndef CC_EXT_SCROLL_VIEW_H
#define CC_EXT_SCROLL_VIEW_H

#include "include/CCPlatformMacros.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "touch_dispatcher/CCTouchDelegate.h"

NS_CC_EXT_BEGIN

enum CCScrollViewDirection {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth,
};

class CCScrollView;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() {}
    // The content offset changed: set, dragged, or one frame of an animated scroll.
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
};

// A window of the view size onto a container node, placed by its lower-left corner. The container's
// position is the content offset: (0, 0) puts the container's lower-left corner at the view's, and
// minContainerOffset its upper-right corner at the view's. While running and touch-enabled the view
// takes touches from the director's touch dispatcher (priority 0, swallowing those it claims): a touch
// that begins inside the view drags the offset along the direction, kept between those two offsets.
// Nothing is drawn here, so clipping to the view is a flag only.
class CCScrollView : public CCLayer, public CCTouchDelegate {
public:
    ~CCScrollView() override;
    // Autoreleased; a plain node is the container when none is given.
    static CCScrollView* create(const CCSize& viewSize, CCNode* container = nullptr);

    virtual bool initWithViewSize(const CCSize& viewSize, CCNode* container = nullptr);
    bool init() override;

    // Animated: a 0.15 s move, during which the delegate hears of every frame.
    void setContentOffset(const CCPoint& offset, bool animated = false);
    void setContentOffsetInDuration(const CCPoint& offset, float duration);
    CCPoint getContentOffset() const;
    CCPoint minContainerOffset() const;
    CCPoint maxContainerOffset() const { return CCPointZero; }

    CCNode* getContainer() const { return m_pContainer; }
    // Replaces the container (a null one is ignored).
    void setContainer(CCNode* container);
    const CCSize& getViewSize() const { return m_tViewSize; }
    // Also the view's own content size.
    void setViewSize(const CCSize& size);
    CCScrollViewDirection getDirection() const { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection direction) { m_eDirection = direction; }
    // Not retained.
    CCScrollViewDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    bool isClippingToBounds() const { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
    bool isTouchEnabled() const { return m_bTouchEnabled; }
    void setTouchEnabled(bool enabled);
    // A claimed touch has moved the content and not yet ended.
    bool isDragging() const { return m_bDragging; }

    void onEnter() override;
    void onExit() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

protected:
    // The touch is the claimed one and has not moved the content.
    bool isTouchWithoutDrag(CCTouch* touch) const;

private:
    void performedAnimatedScroll(float dt);
    void stopAnimatedScroll();
    void endTouch();

    CCNode* m_pContainer = nullptr;  // retained; a child unless taken out
    CCSize m_tViewSize;
    CCScrollViewDirection m_eDirection = kCCScrollViewDirectionBoth;
    CCScrollViewDelegate* m_pDelegate = nullptr;
    bool m_bClippingToBounds = true;
    bool m_bTouchEnabled = true;
    bool m_bDragging = false;
    int m_nTouchId = -1;               // the claimed touch, -1: none
    CCAction* m_pAnimation = nullptr;  // the running animated scroll, retained
};

NS_CC_EXT_END

#endif
