#ifndef ZELVO_EXTENSIONS_CURL_SETUP_H
#define ZELVO_EXTENSIONS_CURL_SETUP_H

#include <curl/curl.h>

#include <string>

namespace cocos2d {
namespace extension {

// libcurl may only be set up while one thread runs: every user calls this on the main thread before it
// makes its first handle.
void initCurlOnce();

// Performs the transfer. On a failure `why` gets libcurl's own text for it: the detailed one when libcurl
// wrote one ("Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server"), else the
// code's.
CURLcode performTransfer(CURL* curl, std::string* why);

// The body length the answer announces, or 0 when it announces none; for reserving room at the first data.
size_t announcedLength(CURL* curl);

}  // namespace extension
}  // namespace cocos2d

#endif
