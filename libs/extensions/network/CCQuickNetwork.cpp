#include "network/CCQuickNetwork.h"

namespace cocos2d {
namespace extension {

CCQuickHTTPRequest* CCQuickNetwork::createHTTPRequest(CCQuickHTTPRequestDelegate* delegate, const char* url,
                                                      int method, size_t bodyLimit) {
    CCQuickHTTPRequest* request = CCQuickHTTPRequest::createWithUrl(delegate, url, method);
    request->setBodyLimit(bodyLimit);
    request->start();
    return request;
}

}  // namespace extension
}  // namespace cocos2d
