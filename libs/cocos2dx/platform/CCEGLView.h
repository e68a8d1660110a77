#ifndef CC_EGLVIEW_H
#define CC_EGLVIEW_H

#include "cocoa/CCGeometry.h"

namespace cocos2d {

// The headless view of this machine: a frame size and nothing to show.
class CCEGLView {
public:
    static CCEGLView* sharedOpenGLView();

    void setFrameSize(float width, float height) { m_obScreenSize = CCSize(width, height); }
    const CCSize& getFrameSize() const { return m_obScreenSize; }
    bool isOpenGLReady() const { return true; }
    void swapBuffers() {}

private:
    CCEGLView() : m_obScreenSize(960, 640) {}

    CCSize m_obScreenSize;
};

}  // namespace cocos2d

#endif
