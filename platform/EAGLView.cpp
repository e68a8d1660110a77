#include "EAGLView.h"

#include <cstdio>

#include "PlatformCallLog.h"
#include "UIScreen.h"

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormatRGB565";

namespace {

std::weak_ptr<EAGLView> s_shared;

}  // namespace

std::shared_ptr<EAGLView> EAGLView::viewWithFrame(const CGRect& frame, const std::string& pixelFormat,
                                                  unsigned depthFormat, bool preserveBackbuffer,
                                                  EAGLSharegroup* sharegroup, bool multiSampling,
                                                  unsigned numberOfSamples) {
    char rest[96];
    snprintf(rest, sizeof rest, " 0x%X %d %s %d %u", depthFormat, preserveBackbuffer,
             sharegroup ? "sharegroup" : "null", multiSampling, numberOfSamples);
    PlatformCallLog::record("EAGLView viewWithFrame " + NSStringFromCGRect(frame) + " " + pixelFormat + rest);

    std::shared_ptr<EAGLView> view(new EAGLView(frame));
    view->m_pixelFormat = pixelFormat;
    view->m_depthFormat = depthFormat;
    view->m_preserveBackbuffer = preserveBackbuffer;
    view->m_sharegroup = sharegroup;
    view->m_multiSampling = multiSampling;
    view->m_numberOfSamples = numberOfSamples;
    s_shared = view;
    return view;
}

std::shared_ptr<EAGLView> EAGLView::sharedEGLView() {
    return s_shared.lock();
}

CGFloat EAGLView::contentScaleFactor() const {
    return UIScreen::mainScreen()->scale();
}
