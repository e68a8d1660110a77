#include "UIView.h"

#include <algorithm>
#include <string>

#include "NSLog.h"
#include "PlatformCallLog.h"

UIView::UIView(const CGRect& frame) : m_frame(frame) {}

UIView::~UIView() {
    for (auto& view : m_subviews)
        view->m_superview = nullptr;
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
    const std::string child = view ? view->className() : "null";
    if (attachSubview(std::move(view)))
        PlatformCallLog::record(std::string(className()) + " addSubview " + child);
}

bool UIView::attachSubview(std::shared_ptr<UIView> view) {
    if (!view || isDescendantOfView(view.get())) {
        NSLog("UIView: refused to add a null view or one that contains the %s", className());
        return false;
    }
    // The argument keeps the view alive while it changes places.
    view->detachFromSuperview();
    view->m_superview = this;
    m_subviews.push_back(std::move(view));
    return true;
}

void UIView::removeFromSuperview() {
    if (m_superview == nullptr)
        return;
    PlatformCallLog::record(std::string(className()) + " removeFromSuperview");
    // May destroy this view: nothing of it is touched afterwards.
    detachFromSuperview();
}

std::shared_ptr<UIView> UIView::hitTestSubviews(const CGPoint& point) const {
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const std::shared_ptr<UIView>& view = *it;
        const CGRect& frame = view->m_frame;
        if (!view->takesTouches() || !CGRectContainsPoint(frame, point))
            continue;
        std::shared_ptr<UIView> deeper =
            view->hitTestSubviews(CGPoint{point.x - frame.origin.x, point.y - frame.origin.y});
        return deeper ? deeper : view;
    }
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v != nullptr; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

void UIView::detachFromSuperview() {
    UIView* superview = m_superview;
    if (superview == nullptr)
        return;
    m_superview = nullptr;
    auto& siblings = superview->m_subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<UIView>& v) { return v.get() == this; });
    // Released only after the erase, so that the list is whole again when this view is destroyed.
    const std::shared_ptr<UIView> last = std::move(*it);
    siblings.erase(it);
}
