#ifndef ZELVO_EXTENSIONS_CURL_SETUP_H
#define ZELVO_EXTENSIONS_CURL_SETUP_H

namespace cocos2d {
namespace extension {

// libcurl may only be set up while one thread runs: every user calls this on the main thread before it
// makes its first handle.
void initCurlOnce();

}  // namespace extension
}  // namespace cocos2d

#endif
