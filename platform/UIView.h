#ifndef ZELVO_PLATFORM_UIVIEW_H
#define ZELVO_PLATFORM_UIVIEW_H

#include <memory>
#include <vector>

#include "CGGeometry.h"
#include "UIColor.h"

// A rectangle in the view tree; nothing is drawn. A view owns its subviews (shared_ptr) and knows its
// superview by a plain pointer, which the superview clears when it lets the view go or is destroyed.
// Main thread only.
class UIView {
public:
    explicit UIView(const CGRect& frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The name the call record uses; subclasses give their own.
    virtual const char* className() const { return "UIView"; }

    const CGRect& frame() const { return m_frame; }
    void setFrame(const CGRect& frame) { m_frame = frame; }
    CGRect bounds() const { return CGRectMake(0, 0, m_frame.size.width, m_frame.size.height); }

    // Puts the view on top of the subviews, taking it from its superview first (also when that is this
    // view). A null view, this view or one of its superviews is refused with a platform log line, since
    // the tree would own itself.
    void addSubview(std::shared_ptr<UIView> view);
    // The superview lets the view go; when it held the last reference the view is destroyed.
    void removeFromSuperview();

    // Looks: kept, never drawn. A hidden view, or one of alpha below 0.01, takes no touches.
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isHidden() const { return m_hidden; }
    void setAlpha(CGFloat alpha) { m_alpha = alpha; }
    CGFloat alpha() const { return m_alpha; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isOpaque() const { return m_opaque; }
    void setBackgroundColor(const UIColor& color) { m_backgroundColor = color; }
    const UIColor& backgroundColor() const { return m_backgroundColor; }

    // The deepest view below this one that takes a touch at the point (in this view's coordinates):
    // subviews topmost first, each tested against its frame; null when none does. The result holds the
    // view, so that a tap may remove it from the tree while it is handled.
    std::shared_ptr<UIView> hitTestSubviews(const CGPoint& point) const;
    // A touch that began and ended on this view; a plain view does nothing with it.
    virtual void tap() {}

    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    UIView* superview() const { return m_superview; }
    // True for the view itself and for every view it lies in.
    bool isDescendantOfView(const UIView* view) const;

private:
    // The containers that change the tree on their own, without a call record.
    friend class UINavigationController;
    friend class UIWindow;
    bool attachSubview(std::shared_ptr<UIView> view);
    void detachFromSuperview();

    bool takesTouches() const { return !m_hidden && m_alpha >= 0.01f; }

    CGRect m_frame;
    bool m_hidden = false;
    CGFloat m_alpha = 1;
    bool m_opaque = true;
    UIColor m_backgroundColor;
    UIView* m_superview = nullptr;
    std::vector<std::shared_ptr<UIView>> m_subviews;
};

#endif
