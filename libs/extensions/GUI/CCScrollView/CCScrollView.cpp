#include "GUI/CCScrollView/CCScrollView.h"

#include <algorithm>

#include "CCDirector.h"
#include "actions/CCActionInterval.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

NS_CC_EXT_BEGIN

namespace {

const float kAnimatedScrollDuration = 0.15f;

float clamp(float value, float a, float b) {
    return std::max(std::min(a, b), std::min(std::max(a, b), value));
}

}  // namespace

CCScrollView::~CCScrollView() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pContainer);
}

CCScrollView* CCScrollView::create(const CCSize& viewSize, CCNode* container) {
    CCScrollView* view = new CCScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool CCScrollView::init() {
    return initWithViewSize(CCSize(200, 200));
}

bool CCScrollView::initWithViewSize(const CCSize& viewSize, CCNode* container) {
    if (!CCLayer::init()) {
        return false;
    }
    setContainer(container ? container : CCNode::create());
    setViewSize(viewSize);
    return true;
}

void CCScrollView::setContainer(CCNode* container) {
    if (!container || container == m_pContainer) {
        return;
    }
    // Held as well as parented: a script may take the container out of the view.
    container->retain();
    if (m_pContainer) {
        stopAnimatedScroll();
        removeChild(m_pContainer, true);
        m_pContainer->release();
    }
    m_pContainer = container;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPointZero);
    addChild(m_pContainer);
}

void CCScrollView::setViewSize(const CCSize& size) {
    m_tViewSize = size;
    CCLayer::setContentSize(size);
}

CCPoint CCScrollView::getContentOffset() const {
    return m_pContainer->getPosition();
}

CCPoint CCScrollView::minContainerOffset() const {
    const CCSize& content = m_pContainer->getContentSize();
    return CCPoint(m_tViewSize.width - content.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - content.height * m_pContainer->getScaleY());
}

void CCScrollView::setContentOffset(const CCPoint& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollDuration);
        return;
    }
    stopAnimatedScroll();
    m_pContainer->setPosition(offset);
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

void CCScrollView::setContentOffsetInDuration(const CCPoint& offset, float duration) {
    stopAnimatedScroll();
    m_pAnimation = CCMoveTo::create(duration, offset);
    m_pAnimation->retain();
    m_pContainer->runAction(m_pAnimation);
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

void CCScrollView::performedAnimatedScroll(float) {
    // The move has stepped before this timer in the same tick.
    const bool done = !m_pAnimation || m_pAnimation->isDone();
    if (done) {
        stopAnimatedScroll();
    }
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

void CCScrollView::stopAnimatedScroll() {
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    if (m_pAnimation) {
        if (!m_pAnimation->isDone()) {
            m_pContainer->stopAction(m_pAnimation);
        }
        CC_SAFE_RELEASE_NULL(m_pAnimation);
    }
}

void CCScrollView::setTouchEnabled(bool enabled) {
    if (enabled == m_bTouchEnabled) {
        return;
    }
    m_bTouchEnabled = enabled;
    if (!isRunning()) {
        return;
    }
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (enabled) {
        dispatcher->addTargetedDelegate(this, 0, true);
    } else {
        dispatcher->removeDelegate(this);
        endTouch();
    }
}

void CCScrollView::onEnter() {
    CCLayer::onEnter();
    if (m_bTouchEnabled) {
        CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
    }
}

void CCScrollView::onExit() {
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    endTouch();
    CCLayer::onExit();
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isVisible() || m_nTouchId >= 0) {
        return false;
    }
    const CCPoint local = convertToNodeSpace(touch->getLocation());
    if (!CCRect(0, 0, m_tViewSize.width, m_tViewSize.height).containsPoint(local)) {
        return false;
    }
    m_nTouchId = touch->getID();
    m_bDragging = false;
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (touch->getID() != m_nTouchId) {
        return;
    }
    CCPoint delta =
        convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (m_eDirection == kCCScrollViewDirectionHorizontal) {
        delta.y = 0;
    } else if (m_eDirection == kCCScrollViewDirectionVertical) {
        delta.x = 0;
    } else if (m_eDirection == kCCScrollViewDirectionNone) {
        delta = CCPointZero;
    }
    if (delta.x == 0 && delta.y == 0) {
        return;
    }
    m_bDragging = true;
    const CCPoint target = getContentOffset() + delta;
    const CCPoint low = minContainerOffset();
    const CCPoint high = maxContainerOffset();
    setContentOffset(CCPoint(clamp(target.x, low.x, high.x), clamp(target.y, low.y, high.y)));
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (touch->getID() == m_nTouchId) {
        endTouch();
    }
}

void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (touch->getID() == m_nTouchId) {
        endTouch();
    }
}

bool CCScrollView::isTouchWithoutDrag(CCTouch* touch) const {
    return touch->getID() == m_nTouchId && !m_bDragging;
}

void CCScrollView::endTouch() {
    m_nTouchId = -1;
    m_bDragging = false;
}

NS_CC_EXT_END
