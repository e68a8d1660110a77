#include "network/CurlSetup.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

void refuseLengthsAbove(CURL* curl, size_t limit) {
    curl_easy_setopt(
        curl, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<size_t>(limit, std::numeric_limits<curl_off_t>::max())));
}

void allowHttpOnly(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kHttpSchemes);
}

size_t announcedLength(CURL* curl) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<size_t>(length);
}

size_t grownBodyCapacity(size_t capacity, size_t needed, size_t announced) {
    if (capacity == 0)
        return std::max(needed, std::min(announced, kFirstBodyReservation));
    return std::max(needed, capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2);
}

}  // namespace extension
}  // namespace cocos2d
