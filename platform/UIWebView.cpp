#include "UIWebView.h"

#include "PlatformCallLog.h"

void UIWebView::loadRequest(const NSURLRequest& request) {
    PlatformCallLog::record("UIWebView loadRequest " + request.URL.absoluteString());
    m_request = request;
}

void UIWebView::tap() {
    PlatformCallLog::record("UIWebView page tap");
}
