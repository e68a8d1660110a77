#include "actions/CCActionManager.h"

#include <algorithm>

#include "actions/CCAction.h"
#include "base_nodes/CCNode.h"

namespace cocos2d {

CCActionManager::~CCActionManager() {
    while (!m_elements.empty())
        removeElement(m_elements.back().get());
}

CCActionManager::Element* CCActionManager::find(const CCNode* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second.get();
}

void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused) {
    if (action == nullptr || target == nullptr)
        return;
    Element* element = find(target);
    if (element != nullptr &&
        std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end())
        return;
    // Left in the old target's list, the action would step the new target from there, also once the new
    // target is freed. The removal may free the old target, and with it a holder of the new one or the
    // action: the list's reference to the action is taken first.
    action->retain();
    KeepAlive keepTarget(target);
    removeAction(action);
    element = find(target);
    if (element == nullptr) {
        ElementPtr created = std::make_shared<Element>(Element{target, {}, paused, false, false, {}});
        target->retain();
        created->position = m_elements.insert(m_elements.end(), created);
        m_byTarget.emplace(target, created);
        element = created.get();
    }
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void CCActionManager::removeAction(CCAction* action) {
    if (action == nullptr)
        return;
    Element* element = find(action->getOriginalTarget());
    if (element == nullptr)
        return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end())
        removeActionAt(element, static_cast<size_t>(it - element->actions.begin()));
}

void CCActionManager::removeAllActionsFromTarget(CCNode* target) {
    if (Element* element = find(target))
        removeElement(element);
}

void CCActionManager::removeActionAt(Element* element, size_t index) {
    CCAction* action = element->actions[index];
    if (element->stepping) {
        element->actions[index] = nullptr;
    } else {
        element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    action->release();
    if (!element->stepping && element->actions.empty())
        removeElement(element);
}

void CCActionManager::compact(Element* element) {
    auto& actions = element->actions;
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
}

void CCActionManager::removeElement(Element* element) {
    if (element->removed)
        return;
    ElementPtr keep = m_byTarget[element->target];
    element->removed = true;
    m_byTarget.erase(element->target);
    if (!m_bUpdating) {
        m_elements.erase(element->position);
    }
    std::vector<CCAction*> actions;
    actions.swap(element->actions);
    for (CCAction* action : actions) {
        if (action != nullptr)
            action->release();
    }
    // Last: the release may destroy the target.
    element->target->release();
}

void CCActionManager::stepElement(Element* element, float dt) {
    // The target and the stepping action must outlive whatever the step removes or releases.
    CCNode* target = element->target;
    target->retain();
    element->stepping = true;
    const size_t count = element->actions.size();
    for (size_t i = 0; i < count && !element->removed && !element->paused; ++i) {
        CCAction* action = element->actions[i];
        if (action == nullptr)
            continue;
        // Started since on another node by an action that holds it, it runs there: stepped from here it
        // would reach that node after it is gone.
        if (action->getTarget() != target) {
            removeActionAt(element, i);
            continue;
        }
        action->retain();
        action->step(dt);
        if (!element->removed && element->actions[i] == action && action->isDone()) {
            action->stop();
            if (!element->removed && element->actions[i] == action)
                removeActionAt(element, i);
        }
        action->release();
    }
    element->stepping = false;
    if (!element->removed) {
        compact(element);
        if (element->actions.empty())
            removeElement(element);
    }
    target->release();
}

void CCActionManager::update(float dt) {
    m_bUpdating = true;
    // Elements added by steps lie beyond count and wait for the next tick.
    const size_t count = m_elements.size();
    auto it = m_elements.begin();
    for (size_t i = 0; i < count; ++i, ++it) {
        ElementPtr element = *it;
        if (!element->removed && !element->paused)
            stepElement(element.get(), dt);
    }
    m_bUpdating = false;
    m_elements.remove_if([](const ElementPtr& element) { return element->removed; });
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCNode* target) const {
    const Element* element = find(target);
    if (element == nullptr)
        return 0;
    return static_cast<unsigned int>(std::count_if(element->actions.begin(), element->actions.end(),
                                                   [](CCAction* a) { return a != nullptr; }));
}

void CCActionManager::pauseTarget(CCNode* target) {
    if (Element* element = find(target))
        element->paused = true;
}

void CCActionManager::resumeTarget(CCNode* target) {
    if (Element* element = find(target))
        element->paused = false;
}

}  // namespace cocos2d
