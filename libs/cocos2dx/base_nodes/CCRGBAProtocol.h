#ifndef CC_RGBA_PROTOCOL_H
#define CC_RGBA_PROTOCOL_H

#include "include/ccTypes.h"

namespace cocos2d {

// What colour and fade actions need of their target.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() {}

    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() const = 0;
    // 0 is fully transparent, 255 opaque.
    virtual void setOpacity(GLubyte opacity) = 0;
    virtual GLubyte getOpacity() const = 0;
};

}  // namespace cocos2d

#endif
