#ifndef ZELVO_PLATFORM_UIWEBVIEW_H
#define ZELVO_PLATFORM_UIWEBVIEW_H

#include "NSURL.h"
#include "UIView.h"

// A web view: it keeps the request it was asked to load and its settings; no page is fetched or shown.
// A tap on it belongs to the page. Main thread only.
class UIWebView : public UIView {
public:
    explicit UIWebView(const CGRect& frame) : UIView(frame) {}

    const char* className() const override { return "UIWebView"; }

    void loadRequest(const NSURLRequest& request);
    // The request last loaded; its address is empty before any.
    const NSURLRequest& request() const { return m_request; }

    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setAllowsInlineMediaPlayback(bool allows) { m_allowsInlineMediaPlayback = allows; }
    bool allowsInlineMediaPlayback() const { return m_allowsInlineMediaPlayback; }

    void tap() override;

private:
    NSURLRequest m_request;
    bool m_scalesPageToFit = false;
    bool m_allowsInlineMediaPlayback = false;
};

#endif
