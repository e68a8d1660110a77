#include "network/CCQuickHTTPRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "network/CurlSetup.h"

namespace cocos2d {
namespace extension {

namespace {

const long kTimeLimitMs = 10000;

CCQuickHTTPRequest::ThreadStart s_threadStart = pthread_create;

CCScheduler* scheduler() {
    return CCDirector::sharedDirector()->getScheduler();
}

}  // namespace

CCQuickHTTPRequest::CCQuickHTTPRequest(CCQuickHTTPRequestDelegate* delegate) : m_delegate(delegate) {}

CCQuickHTTPRequest* CCQuickHTTPRequest::createWithUrl(CCQuickHTTPRequestDelegate* delegate, const char* url,
                                                      int method) {
    CCQuickHTTPRequest* request = new CCQuickHTTPRequest(delegate);
    request->initWithUrl(url, method);
    request->autorelease();
    return request;
}

CCQuickHTTPRequest::~CCQuickHTTPRequest() {
    free(m_body);
    if (m_curl) {
        curl_easy_cleanup(m_curl);
    }
}

bool CCQuickHTTPRequest::initWithUrl(const char* url, int method) {
    initCurlOnce();
    m_url = url ? url : "";
    m_curl = curl_easy_init();
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    allowHttpOnly(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, kTimeLimitMs);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    if (method == kMethodPost) {
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(m_curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    return true;
}

void CCQuickHTTPRequest::setBodyLimit(size_t bytes) {
    m_bodyLimit = bytes;
    refuseLengthsAbove(m_curl, bytes);
}

void CCQuickHTTPRequest::setThreadStart(ThreadStart start) {
    s_threadStart = start;
}

void CCQuickHTTPRequest::start() {
    m_workerState.store(kWorkerRunning, std::memory_order_release);
    m_state.store(kStateInProgress, std::memory_order_release);
    retain();
    curl_easy_setopt(m_curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, writeDataCURL);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, progressCURL);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    // Cookies live on this handle only; no file is read or written.
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
    if (s_threadStart(&m_thread, nullptr, requestCURL, this) == 0) {
        pthread_detach(m_thread);
    } else {
        // No worker: the poll reports the failure and lets the request go, as after a failed transfer.
        m_state.store(kStateFailed, std::memory_order_release);
        m_workerState.store(kWorkerDone, std::memory_order_release);
    }
    scheduler()->scheduleUpdateForTarget(this, 0, false);
}

void CCQuickHTTPRequest::cancel() {
    m_delegate = nullptr;
    // A compare-and-swap, so that an outcome the worker publishes meanwhile is not overwritten.
    int state = kStateNotStarted;
    if (!m_state.compare_exchange_strong(state, kStateCancelled, std::memory_order_acq_rel)) {
        state = kStateInProgress;
        m_state.compare_exchange_strong(state, kStateCancelled, std::memory_order_acq_rel);
    }
}

std::string CCQuickHTTPRequest::getResponseString() const {
    return m_body ? std::string(m_body) : std::string();
}

unsigned char* CCQuickHTTPRequest::getResponseData() const {
    unsigned char* data = static_cast<unsigned char*>(malloc(m_bodyLength));
    if (data && m_bodyLength > 0) {
        memcpy(data, m_body, m_bodyLength);
    }
    return data;
}

void CCQuickHTTPRequest::update(float) {
    const int state = m_state.load(std::memory_order_acquire);
    if (state == kStateInProgress) {
        return;
    }
    scheduler()->unscheduleAllForTarget(this);
    // The worker stores its own state after the outcome, and a cancelled request gets here while its
    // worker may still run: either way the request may only go once the worker is done.
    const bool workerDone = m_workerState.load(std::memory_order_acquire) == kWorkerDone;
    if (!workerDone) {
        scheduler()->scheduleSelector(schedule_selector(CCQuickHTTPRequest::checkCURLState), this, 0, false);
    }
    if (m_delegate) {
        if (state == kStateCompleted) {
            m_delegate->requestFinished(this);
        } else {
            m_delegate->requestFailed(this);
        }
    }
    if (workerDone) {
        release();
    }
}

void CCQuickHTTPRequest::checkCURLState(float) {
    if (m_workerState.load(std::memory_order_acquire) != kWorkerDone) {
        return;
    }
    scheduler()->unscheduleAllForTarget(this);
    release();
}

void* CCQuickHTTPRequest::requestCURL(void* request) {
    static_cast<CCQuickHTTPRequest*>(request)->onRequest();
    return nullptr;
}

void CCQuickHTTPRequest::onRequest() {
    const CURLcode result = curl_easy_perform(m_curl);
    curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    m_state.store(result == CURLE_OK ? kStateCompleted : kStateFailed, std::memory_order_release);
    // Last: the main thread may let the request go as soon as it sees this.
    m_workerState.store(kWorkerDone, std::memory_order_release);
}

size_t CCQuickHTTPRequest::writeDataCURL(void* data, size_t size, size_t count, void* userdata) {
    CCQuickHTTPRequest* request = static_cast<CCQuickHTTPRequest*>(userdata);
    const size_t n = size * count;
    const size_t length = request->m_bodyLength + n;
    // Returning less than n makes libcurl fail the transfer.
    if (length > request->m_bodyLimit) {
        return 0;
    }
    // One byte more for the NUL kept after the body.
    if (length + 1 > request->m_bodyCapacity) {
        size_t capacity =
            grownBodyCapacity(request->m_bodyCapacity, length + 1, announcedLength(request->m_curl) + 1);
        if (request->m_bodyLimit != kNoBodyLimit) {
            capacity = std::min(capacity, request->m_bodyLimit + 1);
        }
        char* body = static_cast<char*>(realloc(request->m_body, capacity));
        if (!body) {
            return 0;
        }
        request->m_body = body;
        request->m_bodyCapacity = capacity;
    }
    memcpy(request->m_body + request->m_bodyLength, data, n);
    request->m_bodyLength = length;
    request->m_body[length] = '\0';
    return n;
}

int CCQuickHTTPRequest::progressCURL(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CCQuickHTTPRequest*>(request)->m_state.load(std::memory_order_acquire) ==
                   kStateCancelled
               ? 1
               : 0;
}

}  // namespace extension
}  // namespace cocos2d
