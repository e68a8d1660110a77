#ifndef ZELVO_EXTENSIONS_CCQUICKNETWORK_H
#define ZELVO_EXTENSIONS_CCQUICKNETWORK_H

#include "network/CCQuickHTTPRequest.h"

namespace cocos2d {
namespace extension {

class CCQuickNetwork {
public:
    // A started request (autoreleased: the caller does not own it). Main thread.
    static CCQuickHTTPRequest* createHTTPRequest(CCQuickHTTPRequestDelegate* delegate, const char* url,
                                                 int method);
};

}  // namespace extension
}  // namespace cocos2d

#endif
