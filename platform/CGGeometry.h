#ifndef ZELVO_PLATFORM_CGGEOMETRY_H
#define ZELVO_PLATFORM_CGGEOMETRY_H

#include <string>

// Points, as on a 32-bit iPhone.
typedef float CGFloat;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{CGPoint{x, y}, CGSize{width, height}};
}

inline bool operator==(const CGRect& a, const CGRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// The right and bottom edges lie outside, as on the platform.
inline bool CGRectContainsPoint(const CGRect& rect, const CGPoint& point) {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

// "{{x, y}, {width, height}}", the form the platform log and the call record use.
std::string NSStringFromCGRect(const CGRect& rect);

#endif
