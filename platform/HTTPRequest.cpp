#include "HTTPRequest.h"

#include <curl/curl.h>

#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "PlatformCallLog.h"
#include "platform/CCRunLoop.h"

namespace {

struct Sink {
    std::string* body;
    bool outOfMemory;
};

// No exception may cross libcurl's C frames: a short count makes it end the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* user) noexcept {
    Sink* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > HTTPRequest::kMaxResponseBytes)
        return 0;
    try {
        sink->body->append(data, n);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        return 0;
    }
    return n;
}

}  // namespace

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(const NSURL& url) {
    return std::shared_ptr<HTTPRequest>(new HTTPRequest(url));
}

void HTTPRequest::startAsynchronous() {
    if (m_started)
        return;
    m_started = true;
    PlatformCallLog::record("HTTPRequest start");
    std::shared_ptr<HTTPRequest> self = shared_from_this();
    const std::string url = m_url.absoluteString();
    // Detached: the transfer ends within its limits and then only posts to the run loop, which lives on.
    try {
        std::thread([self, url] {
            cocos2d::runWorker("the login request's thread", [&] {
                Result result;
                try {
                    result = perform(url);
                } catch (const std::bad_alloc&) {
                    // A failed request like any other; the text fits without an allocation.
                    result = Result();
                    result.error = "out of memory";
                }
                handOver(self, std::move(result));
            });
        }).detach();
    } catch (const std::system_error& error) {
        Result result;
        result.error = std::string("the request's thread cannot start: ") + error.what();
        handOver(self, std::move(result));
    }
}

void HTTPRequest::handOver(const std::shared_ptr<HTTPRequest>& self, Result result) {
    cocos2d::CCRunLoop::sharedRunLoop()->post([self, result]() mutable { self->deliver(std::move(result)); });
}

HTTPRequest::Result HTTPRequest::perform(const std::string& url) {
    Result result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "the transfer could not be set up";
        return result;
    }
    char reason[CURL_ERROR_SIZE] = "";
    Sink sink{&result.body, false};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Any limit makes libcurl fail an announced length it cannot hold (2^63 and above) instead of dropping
    // it and reading to the close, which would pass a cut answer for whole.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, std::numeric_limits<curl_off_t>::max());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Before the texts below, which may themselves find no memory.
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        result.body.clear();
        result.error = sink.outOfMemory            ? "out of memory"
                       : code == CURLE_WRITE_ERROR ? "the answer is longer than the limit"
                                                   : (reason[0] != '\0' ? reason : curl_easy_strerror(code));
    }
    return result;
}

void HTTPRequest::deliver(Result result) {
    m_result = std::move(result);
    if (m_delegate == nullptr)
        return;
    if (m_result.error.empty()) {
        m_delegate->requestFinished(this);
    } else {
        m_delegate->requestFailed(this);
    }
}
