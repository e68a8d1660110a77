#ifndef CC_ACTION_MANAGER_H
#define CC_ACTION_MANAGER_H

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cocoa/CCObject.h"

namespace cocos2d {

class CCAction;
class CCNode;

// Steps every running action once per tick (its update is scheduled by the director). Holds a reference
// to each action it runs and to each target while the target has actions, so a target released by
// everyone else lives until its last action ends or is removed. Actions may add and remove actions,
// and release nodes, from inside their steps. Main thread only.
class CCActionManager : public CCObject {
public:
    CCActionManager() {}
    ~CCActionManager() override;

    // Starts the action on target. paused applies when target has no actions yet; otherwise the
    // target's present state holds. Actions added during a tick first step on the next tick. An action
    // serves one target at a time: started on another target, it leaves the one it ran on.
    void addAction(CCAction* action, CCNode* target, bool paused);
    // Removal gives up the manager's references; removed actions are not stopped.
    void removeAction(CCAction* action);
    void removeAllActionsFromTarget(CCNode* target);
    unsigned int numberOfRunningActionsInTarget(CCNode* target) const;

    // A paused target keeps its actions, but they do not step.
    void pauseTarget(CCNode* target);
    void resumeTarget(CCNode* target);

    void update(float dt) override;

private:
    struct Element;
    typedef std::shared_ptr<Element> ElementPtr;
    typedef std::list<ElementPtr> ElementList;
    struct Element {
        CCNode* target;                  // retained
        std::vector<CCAction*> actions;  // retained; null where one was removed during a step
        bool paused;
        bool stepping;  // removals leave null entries, compacted afterwards
        bool removed;
        ElementList::iterator position;  // in m_elements
    };

    Element* find(const CCNode* target) const;
    void removeActionAt(Element* element, size_t index);
    void compact(Element* element);
    void removeElement(Element* element);
    void stepElement(Element* element, float dt);

    ElementList m_elements;  // in order of their first action
    std::unordered_map<const CCNode*, ElementPtr> m_byTarget;
    bool m_bUpdating = false;
};

}  // namespace cocos2d

#endif
