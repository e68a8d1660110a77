/*
 * Defines the zero point, size and rect from their default constructors.
 */
#include "cocoa/CCGeometry.h"

namespace cocos2d {

const CCPoint CCPointZero;
const CCSize CCSizeZero;
const CCRect CCRectZero;

}  // namespace cocos2d
