#include "network/CurlSetup.h"

namespace cocos2d {
namespace extension {

void initCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

CURLcode performTransfer(CURL* curl, std::string* why) {
    char text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, text);
    const CURLcode result = curl_easy_perform(curl);
    // The handle must not keep a buffer that is about to go.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK)
        *why = text[0] != '\0' ? text : curl_easy_strerror(result);
    return result;
}

size_t announcedLength(CURL* curl) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<size_t>(length);
}

}  // namespace extension
}  // namespace cocos2d
