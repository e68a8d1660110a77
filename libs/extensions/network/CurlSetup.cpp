#include "network/CurlSetup.h"

#include <curl/curl.h>

namespace cocos2d {
namespace extension {

void initCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

}  // namespace extension
}  // namespace cocos2d
