#ifndef ZELVO_EXTENSIONS_CCQUICKHTTPREQUEST_H
#define ZELVO_EXTENSIONS_CCQUICKHTTPREQUEST_H

#include <curl/system.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocoa/CCObject.h"

typedef void CURL;

namespace cocos2d {
namespace extension {

class CCQuickHTTPRequest;

// Told on the main thread how a quick request ended, once, unless the request was cancelled first.
class CCQuickHTTPRequestDelegate {
public:
    virtual void requestFinished(CCQuickHTTPRequest* request) = 0;
    virtual void requestFailed(CCQuickHTTPRequest* request) = 0;

protected:
    // Never deleted through this interface: it is a further base beside an engine base.
    ~CCQuickHTTPRequestDelegate() = default;
};

// One GET (or POST with an empty body) on a detached thread of its own, with a 10-second limit for the
// whole transfer. The main thread polls the request every frame and calls the delegate once the worker
// has published the outcome. Any HTTP status counts as completed; redirects are not followed. Requests are
// independent: there is no queue and no limit on how many run at once.
class CCQuickHTTPRequest : public CCObject {
public:
    enum State {
        kStateNotStarted = 0,
        kStateInProgress = 2,
        kStateCompleted = 3,
        kStateCancelled = 4,
        kStateFailed = 5,
    };
    enum { kMethodGet = 0, kMethodPost = 1 };
    static const size_t kNoBodyLimit = SIZE_MAX;
    // How a worker thread is started; tests put in one that fails.
    typedef int (*ThreadStart)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

    // Autoreleased, not started. The delegate is neither owned nor retained.
    static CCQuickHTTPRequest* createWithUrl(CCQuickHTTPRequestDelegate* delegate, const char* url,
                                             int method);
    ~CCQuickHTTPRequest() override;

    bool initWithUrl(const char* url, int method);
    // Before `start`: a body longer than `bytes` fails the transfer, at the headers when its announced
    // length is longer, else as soon as it grows past it.
    void setBodyLimit(size_t bytes);
    // Starts the worker and the per-frame poll; the request keeps itself alive until the delegate has
    // been told, or, when cancelled, until its worker has ended.
    void start();
    // Drops the delegate; a request not yet ended is aborted at libcurl's next progress call. Allowed
    // inside a delegate call, where it changes nothing but the delegate.
    void cancel();

    const char* getUrl() const { return m_url.c_str(); }
    int getState() const { return m_state.load(std::memory_order_acquire); }
    // The body up to its first NUL; "" when none arrived. Main thread, from the delegate call on.
    std::string getResponseString() const;
    // A malloc copy of the body's bytes, NULs included; the caller frees it.
    unsigned char* getResponseData() const;
    size_t getResponseDataLength() const { return m_bodyLength; }
    // The body's bytes themselves, no copy; null when none arrived. Main thread, as getResponseString,
    // while the request lives.
    const unsigned char* getResponseBuffer() const { return reinterpret_cast<unsigned char*>(m_body); }

    // pthread_create unless a test put in another.
    static void setThreadStart(ThreadStart start);

    // The per-frame poll.
    void update(float dt) override;
    // Lets a cancelled request go once its worker has ended.
    void checkCURLState(float dt);

private:
    enum { kWorkerIdle = 0, kWorkerRunning = 1, kWorkerDone = 2 };

    explicit CCQuickHTTPRequest(CCQuickHTTPRequestDelegate* delegate);

    static void* requestCURL(void* request);
    static size_t writeDataCURL(void* data, size_t size, size_t count, void* request);
    static int progressCURL(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void onRequest();

    CURL* m_curl = nullptr;
    CCQuickHTTPRequestDelegate* m_delegate;
    // Published by the worker after the body is complete, with release order, so that an outcome read
    // with acquire order comes with the complete body. The worker state is stored last: once the main
    // thread sees it, the worker touches the request no more and the request may go.
    std::atomic<int> m_workerState{kWorkerIdle};
    std::atomic<int> m_state{kStateNotStarted};
    std::string m_url;
    char* m_body = nullptr;
    size_t m_bodyCapacity = 0;
    size_t m_bodyLength = 0;
    size_t m_bodyLimit = kNoBodyLimit;
    pthread_t m_thread{};
};

}  // namespace extension
}  // namespace cocos2d

#endif
