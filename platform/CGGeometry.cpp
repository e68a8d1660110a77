#include "CGGeometry.h"

#include <cstdio>

std::string NSStringFromCGRect(const CGRect& rect) {
    char text[128];
    snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", rect.origin.x, rect.origin.y, rect.size.width,
             rect.size.height);
    return text;
}
