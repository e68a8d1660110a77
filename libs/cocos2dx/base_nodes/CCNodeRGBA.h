#ifndef CC_NODE_RGBA_H
#define CC_NODE_RGBA_H

#include "base_nodes/CCNode.h"
#include "base_nodes/CCRGBAProtocol.h"

namespace cocos2d {

// A node with a colour and an opacity: white and opaque at first.
class CCNodeRGBA : public CCNode, public CCRGBAProtocol {
public:
    static CCNodeRGBA* create();

    void setColor(const ccColor3B& color) override { m_tColor = color; }
    const ccColor3B& getColor() const override { return m_tColor; }
    void setOpacity(GLubyte opacity) override { m_cOpacity = opacity; }
    GLubyte getOpacity() const override { return m_cOpacity; }

private:
    ccColor3B m_tColor = ccWHITE;
    GLubyte m_cOpacity = 255;
};

}  // namespace cocos2d

#endif
