#ifndef ZELVO_EXTENSIONS_CCQUICKNETWORK_H
#define ZELVO_EXTENSIONS_CCQUICKNETWORK_H

#include "network/CCQuickHTTPRequest.h"

namespace cocos2d {
namespace extension {

class CCQuickNetwork {
public:
    // A started request (autoreleased: the caller does not own it), its body limited to `bodyLimit` bytes
    // (see CCQuickHTTPRequest::setBodyLimit). Main thread.
    static CCQuickHTTPRequest* createHTTPRequest(CCQuickHTTPRequestDelegate* delegate, const char* url,
                                                 int method,
                                                 size_t bodyLimit = CCQuickHTTPRequest::kNoBodyLimit);
};

}  // namespace extension
}  // namespace cocos2d

#endif
