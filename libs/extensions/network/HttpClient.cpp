#include "network/HttpClient.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "network/CurlSetup.h"
#include "platform/CCRunLoop.h"

namespace cocos2d {
namespace extension {

namespace {

CCHttpClient* s_instance = nullptr;

const long kMaxRedirects = 20;

// Appends n bytes, growing the room as grownBodyCapacity says; false when there is no room for them. No
// exception may cross libcurl's C frames, and returning less than n makes libcurl fail the transfer.
bool append(std::vector<char>* bytes, const void* data, size_t n, CURL* announcing) noexcept {
    try {
        if (bytes->capacity() - bytes->size() < n) {
            const size_t announced = announcing ? announcedLength(announcing) : 0;
            bytes->reserve(grownBodyCapacity(bytes->capacity(), bytes->size() + n, announced));
        }
        const char* begin = static_cast<const char*>(data);
        bytes->insert(bytes->end(), begin, begin + n);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

size_t appendHeader(void* data, size_t size, size_t count, void* userdata) {
    const size_t n = size * count;
    return append(static_cast<std::vector<char>*>(userdata), data, n, nullptr) ? n : 0;
}

struct BodySink {
    CURL* curl;
    std::vector<char>* body;
};

size_t writeBody(void* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t n = size * count;
    return append(sink->body, data, n, sink->curl) ? n : 0;
}

// As a transfer that got no answer leaves its response.
void markFailed(CCHttpResponse* response, const char* why) {
    response->setResponseCode(-1);
    response->setSucceed(false);
    response->setErrorBuffer(why);
}

CCScheduler* scheduler() {
    return CCDirector::sharedDirector()->getScheduler();
}

}  // namespace

CCHttpClient* CCHttpClient::getInstance() {
    if (!s_instance) {
        initCurlOnce();
        s_instance = new CCHttpClient();
    }
    return s_instance;
}

void CCHttpClient::destroyInstance() {
    if (s_instance) {
        scheduler()->unscheduleAllForTarget(s_instance);
        s_instance->release();
        s_instance = nullptr;
    }
}

CCHttpClient::~CCHttpClient() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _requestAdded.notify_one();
    if (_worker.joinable()) {
        _worker.join();
    }
    for (CCHttpResponse* response : _requests)
        response->release();
    for (CCHttpResponse* response : _responses)
        response->release();
}

void CCHttpClient::send(CCHttpRequest* request) {
    if (!request) {
        return;
    }
    // The dispatcher is scheduled again should anything have unscheduled it.
    if (!scheduler()->isScheduled(schedule_selector(CCHttpClient::dispatchResponseCallbacks), this)) {
        scheduler()->scheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks), this, 0,
                                      false);
    }
    CCHttpResponse* response = new CCHttpResponse(request);
    if (!_worker.joinable()) {
        try {
            _worker = std::thread(&CCHttpClient::networkThread, this);
        } catch (const std::system_error& error) {
            // A failed request like any other, answered by the dispatcher; the next send tries again.
            markFailed(
                response,
                (std::string("the HTTP client's worker thread cannot start: ") + error.what()).c_str());
            std::lock_guard<std::mutex> lock(_mutex);
            _responses.push_back(response);
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(response);
    }
    _requestAdded.notify_one();
}

void CCHttpClient::dispatchResponseCallbacks(float) {
    CCHttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_responses.empty()) {
            return;
        }
        response = _responses.front();
        _responses.pop_front();
    }
    CCHttpRequest* request = response->getHttpRequest();
    CCObject* target = request->getTarget();
    SEL_CallFuncND selector = request->getSelector();
    if (target && selector) {
        (target->*selector)(nullptr, response);
    }
    response->release();
}

void CCHttpClient::networkThread() {
    runWorker("the HTTP client's worker thread", [this] {
        for (;;) {
            CCHttpResponse* response = nullptr;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _requestAdded.wait(lock, [this] { return _quit || !_requests.empty(); });
                if (_quit) {
                    return;
                }
                response = _requests.front();
                _requests.pop_front();
            }
            try {
                perform(response);
            } catch (const std::bad_alloc&) {
                // A failed request like any other; the text fits without an allocation.
                markFailed(response, "out of memory");
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _responses.push_back(response);
        }
    });
}

void CCHttpClient::perform(CCHttpResponse* response) {
    const CCHttpRequest* request = response->getHttpRequest();
    // Held so that running out of memory on the way (the caller fails the request) leaks neither.
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* curl = handle.get();
    if (!curl) {
        response->setErrorBuffer("curl_easy_init failed");
        return;
    }
    BodySink sink{curl, response->getResponseData()};
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(nullptr, curl_slist_free_all);
    for (const std::string& header : request->getHeaders()) {
        // Null when there is no memory, the list then untouched; else the list's head (new for the first).
        curl_slist* longer = curl_slist_append(headerList.get(), header.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        headerList.release();
        headerList.reset(longer);
    }
    curl_slist* headers = headerList.get();
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_timeoutForConnect.load()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_timeoutForRead.load()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    refuseLengthsAbove(curl);
    allowHttpOnly(curl);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, response->getResponseHeader());
    if (request->getRequestType() == CCHttpRequest::kHttpPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // An empty body must still be given: without one libcurl would read the body from standard input.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                         request->getRequestDataSize() ? request->getRequestData() : "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kHttpSchemes);
        // A redirect loop fails here rather than running until libcurl's header total trips.
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    }
    // Each request has its own error text: a failure's message never reaches another request.
    std::string why;
    const CURLcode result = performTransfer(curl, &why);
    long code = -1;
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    }
    response->setResponseCode(static_cast<int>(code));
    response->setSucceed(result == CURLE_OK && code == 200);
    response->setErrorBuffer(why.c_str());
}

}  // namespace extension
}  // namespace cocos2d
