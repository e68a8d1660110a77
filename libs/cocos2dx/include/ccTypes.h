/*
 * Colour, alignment and index types shared across the engine.
 */
#ifndef CC_TYPES_H
#define CC_TYPES_H

#include <climits>

namespace cocos2d {

typedef unsigned char GLubyte;

struct ccColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};

inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }

// Declared static in a header, so each translation unit gets its own copy.
static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccRED = {255, 0, 0};

enum CCTextAlignment {
    kCCTextAlignmentLeft,
    kCCTextAlignmentCenter,
    kCCTextAlignmentRight,
};

// UINT_MAX, the largest unsigned value, marks an index that was not found.
static const unsigned int CC_INVALID_INDEX = UINT_MAX;

}  // namespace cocos2d

#endif
