#ifndef CC_NODE_H
#define CC_NODE_H

#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCAction;
class CCActionManager;
class CCScheduler;

enum {
    kCCNodeTagInvalid = -1,
};

// A scene-graph node. The parent holds one reference to each child; children are kept in draw order
// (z order, then order of addition), so later children of equal z lie on top. A node's actions and
// scheduled selectors run only while the node is running, that is between onEnter and onExit.
// Main thread only.
class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    static CCNode* create();
    virtual bool init();

    // Children. Adding a child to a running parent enters the child.
    void addChild(CCNode* child);
    void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    // Gives up the parent's reference only; cleanup also stops the child's actions and schedules.
    virtual void removeChild(CCNode* child, bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child behind every child of z order zOrder or lower.
    void reorderChild(CCNode* child, int zOrder);
    // The earliest added child with the tag, or null.
    CCNode* getChildByTag(int tag) const;
    const std::vector<CCNode*>& getChildren() const { return m_children; }
    unsigned int getChildrenCount() const { return static_cast<unsigned int>(m_children.size()); }
    CCNode* getParent() const { return m_pParent; }

    virtual void setPosition(const CCPoint& position);
    void setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
    void setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
    void setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
    const CCPoint& getPosition() const { return m_obPosition; }
    float getPositionX() const { return m_obPosition.x; }
    float getPositionY() const { return m_obPosition.y; }

    virtual void setAnchorPoint(const CCPoint& anchorPoint) { m_obAnchorPoint = anchorPoint; }
    const CCPoint& getAnchorPoint() const { return m_obAnchorPoint; }
    virtual void setContentSize(const CCSize& size) { m_obContentSize = size; }
    const CCSize& getContentSize() const { return m_obContentSize; }

    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX) { m_fScaleX = scaleX; }
    virtual void setScaleY(float scaleY) { m_fScaleY = scaleY; }
    // The horizontal scale; equal to the vertical one after setScale.
    float getScale() const { return m_fScaleX; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }

    // Placed by the lower-left corner whatever the anchor point, which then only centres the scaling: what
    // full-window nodes (layers, scenes, menus) want.
    void ignoreAnchorPointForPosition(bool ignore) { m_bIgnoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_bIgnoreAnchorPointForPosition; }
    // The anchor point in the node's own points: anchor point times content size.
    CCPoint getAnchorPointInPoints() const;

    // The node's rectangle in its parent's space.
    CCRect boundingBox() const;
    // Between the node's own space and the world, the space of the root of its tree, through the
    // position, anchor point and scale of the node and of each ancestor. A point cannot be taken into a
    // node scaled to 0 on an axis, or under one: that coordinate comes out not-a-number.
    CCPoint convertToNodeSpace(const CCPoint& worldPoint) const;
    CCPoint convertToWorldSpace(const CCPoint& nodePoint) const;

    virtual void setVisible(bool visible) { m_bVisible = visible; }
    bool isVisible() const { return m_bVisible; }
    void setTag(int tag) { m_nTag = tag; }
    int getTag() const { return m_nTag; }
    // Under a parent this also moves the node to its new place in the parent's draw order.
    void setZOrder(int zOrder);
    int getZOrder() const { return m_nZOrder; }

    // The node and its children join (onEnter) or leave (onExit) the running scene.
    virtual void onEnter();
    virtual void onExit();
    // Stops the actions and schedules of the node and of its children.
    virtual void cleanup();
    bool isRunning() const { return m_bRunning; }

    // Draws the node's own content; nothing for a plain node.
    virtual void draw() {}
    // Draws the subtree: children below z 0, the node, the other children. An invisible node draws
    // nothing of its subtree.
    virtual void visit();

    // Several actions may run at once; each keeps its own course.
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    unsigned int numberOfRunningActions();

    // update(dt) on every tick, or the selector every interval seconds (0: every tick).
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector, float interval = 0.0f);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Anything the node keeps while it lives, retained; replacing it releases the one before.
    void setUserObject(CCObject* object);
    CCObject* getUserObject() const { return m_pUserObject; }

    // The director's by default. Replacing one drops what the node had with the old one.
    void setScheduler(CCScheduler* scheduler);
    CCScheduler* getScheduler() const { return m_pScheduler; }
    void setActionManager(CCActionManager* actionManager);
    CCActionManager* getActionManager() const { return m_pActionManager; }

protected:
    // create() of a node type whose init takes no arguments: the initialised node, autoreleased, or null.
    template <typename T>
    static T* autoreleaseInitialised(T* node) {
        if (!node->init()) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }

private:
    // Where the anchor point lies in the parent's space.
    CCPoint anchorInParent() const;
    CCPoint toParentSpace(const CCPoint& point) const;
    CCPoint fromParentSpace(const CCPoint& point) const;
    void insertChild(CCNode* child, int zOrder);
    void detachChild(CCNode* child, bool cleanup);
    // The children, each retained, so that callbacks may change the list while it is walked.
    std::vector<CCNode*> retainedChildren() const;

    CCPoint m_obPosition;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    bool m_bIgnoreAnchorPointForPosition = false;
    bool m_bVisible = true;
    int m_nTag = kCCNodeTagInvalid;
    int m_nZOrder = 0;
    unsigned int m_uOrderOfArrival = 0;
    bool m_bRunning = false;

    std::vector<CCNode*> m_children;
    CCNode* m_pParent = nullptr;

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCObject* m_pUserObject = nullptr;
};

}  // namespace cocos2d

#endif
