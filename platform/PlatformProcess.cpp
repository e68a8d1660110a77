#include "PlatformProcess.h"

#include <clocale>
#include <csignal>
#include <curl/curl.h>
#include <mutex>

#include "NSLog.h"

bool PlatformSetUpProcess() {
    setlocale(LC_ALL, "C");
    signal(SIGPIPE, SIG_IGN);
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        ready = code == CURLE_OK;
        if (!ready)
            NSLog("libcurl could not be initialised: %s", curl_easy_strerror(code));
    });
    return ready;
}
