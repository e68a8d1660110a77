#ifndef ZELVO_PLATFORM_UICOLOR_H
#define ZELVO_PLATFORM_UICOLOR_H

#include "CGGeometry.h"

// A colour, components from 0 to 1. Kept by views, never drawn.
struct UIColor {
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 0;

    static UIColor clearColor() { return UIColor{}; }
    static UIColor blackColor() { return UIColor{0, 0, 0, 1}; }
};

#endif
