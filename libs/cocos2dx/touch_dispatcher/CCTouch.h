#ifndef CC_TOUCH_H
#define CC_TOUCH_H

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

// One finger on the screen, from touch-down to touch-up, in world coordinates.
class CCTouch : public CCObject {
public:
    explicit CCTouch(int id, const CCPoint& location)
        : m_nId(id), m_startPoint(location), m_prevPoint(location), m_point(location) {}

    int getID() const { return m_nId; }
    CCPoint getLocation() const { return m_point; }
    CCPoint getPreviousLocation() const { return m_prevPoint; }
    CCPoint getStartLocation() const { return m_startPoint; }
    CCPoint getDelta() const { return m_point - m_prevPoint; }

    void moveTo(const CCPoint& location) {
        m_prevPoint = m_point;
        m_point = location;
    }

private:
    int m_nId;
    CCPoint m_startPoint;
    CCPoint m_prevPoint;
    CCPoint m_point;
};

// What accompanies a touch to its handlers; it carries nothing here.
class CCEvent : public CCObject {};

}  // namespace cocos2d

#endif
