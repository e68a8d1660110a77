#include "network/HttpClient.h"

#include <curl/curl.h>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "network/CurlSetup.h"

namespace cocos2d {
namespace extension {

namespace {

CCHttpClient* s_instance = nullptr;

size_t appendBody(void* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<std::vector<char>*>(userdata);
    const char* bytes = static_cast<const char*>(data);
    body->insert(body->end(), bytes, bytes + size * count);
    return size * count;
}

// The whole body is collected once: the announced length is reserved before the first bytes arrive.
struct BodySink {
    CURL* curl;
    std::vector<char>* body;
};

size_t writeBody(void* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    if (sink->body->empty()) {
        sink->body->reserve(announcedLength(sink->curl));
    }
    return appendBody(data, size, count, sink->body);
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
    if (!_worker.joinable()) {
        _worker = std::thread(&CCHttpClient::networkThread, this);
    }
    // The dispatcher is scheduled again should anything have unscheduled it.
    if (!scheduler()->isScheduled(schedule_selector(CCHttpClient::dispatchResponseCallbacks), this)) {
        scheduler()->scheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks), this, 0,
                                      false);
    }
    CCHttpResponse* response = new CCHttpResponse(request);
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
        perform(response);
        std::lock_guard<std::mutex> lock(_mutex);
        _responses.push_back(response);
    }
}

void CCHttpClient::perform(CCHttpResponse* response) {
    const CCHttpRequest* request = response->getHttpRequest();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response->setErrorBuffer("curl_easy_init failed");
        return;
    }
    BodySink sink{curl, response->getResponseData()};
    curl_slist* headers = nullptr;
    for (const std::string& header : request->getHeaders()) {
        headers = curl_slist_append(headers, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_timeoutForConnect.load()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_timeoutForRead.load()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, response->getResponseHeader());
    if (request->getRequestType() == CCHttpRequest::kHttpPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // An empty body must still be given: without one libcurl would read the body from standard input.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                         request->getRequestDataSize() ? request->getRequestData() : "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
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
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

}  // namespace extension
}  // namespace cocos2d
