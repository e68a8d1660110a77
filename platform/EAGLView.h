#ifndef ZELVO_PLATFORM_EAGLVIEW_H
#define ZELVO_PLATFORM_EAGLVIEW_H

#include <memory>
#include <string>

#include "UIView.h"

// Pixel formats, as their platform string constants read.
extern const char* const kEAGLColorFormatRGBA8;
extern const char* const kEAGLColorFormatRGB565;
#ifndef GL_DEPTH_COMPONENT16
#define GL_DEPTH_COMPONENT16 0x81A5
#endif

// A GL context share group; only ever passed as null here.
class EAGLSharegroup;

// The OpenGL view: it keeps the arguments it was made with, draws nothing. Main thread only.
class EAGLView : public UIView {
public:
    static std::shared_ptr<EAGLView> viewWithFrame(const CGRect& frame, const std::string& pixelFormat,
                                                   unsigned depthFormat, bool preserveBackbuffer,
                                                   EAGLSharegroup* sharegroup, bool multiSampling,
                                                   unsigned numberOfSamples);
    // The last view made, while something holds it.
    static std::shared_ptr<EAGLView> sharedEGLView();

    const char* className() const override { return "EAGLView"; }

    const std::string& pixelFormat() const { return m_pixelFormat; }
    unsigned depthFormat() const { return m_depthFormat; }
    bool preserveBackbuffer() const { return m_preserveBackbuffer; }
    EAGLSharegroup* sharegroup() const { return m_sharegroup; }
    bool multiSampling() const { return m_multiSampling; }
    unsigned numberOfSamples() const { return m_numberOfSamples; }
    // Pixels per point: the main screen's scale.
    CGFloat contentScaleFactor() const;

private:
    explicit EAGLView(const CGRect& frame) : UIView(frame) {}

    std::string m_pixelFormat;
    unsigned m_depthFormat = 0;
    bool m_preserveBackbuffer = false;
    EAGLSharegroup* m_sharegroup = nullptr;
    bool m_multiSampling = false;
    unsigned m_numberOfSamples = 0;
};

#endif
