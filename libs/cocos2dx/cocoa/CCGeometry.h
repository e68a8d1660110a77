/*
 * Plain float value types for positions, sizes and rectangles, with macros that build them from
 * any numeric arguments. A rect is an origin point plus a size. Its containsPoint test uses closed
 * bounds, so points on every edge count as inside.
 */
#ifndef CC_GEOMETRY_H
#define CC_GEOMETRY_H

namespace cocos2d {

class CCPoint {
public:
    float x;
    float y;

    CCPoint() : x(0), y(0) {}
    CCPoint(float px, float py) : x(px), y(py) {}
    // Compares floats exactly, with no tolerance, so values reached by different arithmetic may
    // not compare equal.
    bool equals(const CCPoint& other) const { return x == other.x && y == other.y; }
    CCPoint operator+(const CCPoint& o) const { return CCPoint(x + o.x, y + o.y); }
    CCPoint operator-(const CCPoint& o) const { return CCPoint(x - o.x, y - o.y); }
    CCPoint operator*(float f) const { return CCPoint(x * f, y * f); }
};

class CCSize {
public:
    float width;
    float height;

    CCSize() : width(0), height(0) {}
    CCSize(float w, float h) : width(w), height(h) {}
    bool equals(const CCSize& other) const { return width == other.width && height == other.height; }
};

class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect() {}
    CCRect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    // Needs a non-negative size: with a negative width no point passes both x tests. Example: rect
    // (0, 0, 10, 10) contains (10, 10).
    bool containsPoint(const CCPoint& p) const {
        return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y &&
               p.y <= origin.y + size.height;
    }
};

// Each argument is cast to float, so integer or double arguments convert explicitly.
#define ccp(x, y) cocos2d::CCPoint(static_cast<float>(x), static_cast<float>(y))
#define CCPointMake(x, y) cocos2d::CCPoint(static_cast<float>(x), static_cast<float>(y))
#define CCSizeMake(w, h) cocos2d::CCSize(static_cast<float>(w), static_cast<float>(h))
#define CCRectMake(x, y, w, h) \
    cocos2d::CCRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h))

extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

}  // namespace cocos2d

#endif
