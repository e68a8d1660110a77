#ifndef ZELVO_EXTENSIONS_HTTP_CLIENT_H
#define ZELVO_EXTENSIONS_HTTP_CLIENT_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace cocos2d {
namespace extension {

// The engine's HTTP client: one worker thread for the whole process performs one transfer at a time, in
// sending order, for every user; a per-frame dispatcher on the main thread hands one finished response a
// frame to its request's target. GET follows redirects, POST does not; TLS peers are not verified.
//
// Reference counts are not atomic, so the worker never retains or releases: `send` makes the response on
// the main thread (it holds the request), and the dispatcher releases it there.
class CCHttpClient : public CCObject {
public:
    static CCHttpClient* getInstance();
    // Waits for the transfer under way, drops every response not yet dispatched and destroys the client.
    static void destroyInstance();

    // Retains and queues; the worker starts on the first call. Main thread.
    void send(CCHttpRequest* request);

    // Seconds to connect (30) and for the whole transfer (60).
    void setTimeoutForConnect(int seconds) { _timeoutForConnect = seconds; }
    int getTimeoutForConnect() const { return _timeoutForConnect; }
    void setTimeoutForRead(int seconds) { _timeoutForRead = seconds; }
    int getTimeoutForRead() const { return _timeoutForRead; }

    // The per-frame dispatcher.
    void dispatchResponseCallbacks(float dt);

private:
    CCHttpClient() = default;
    ~CCHttpClient() override;

    void networkThread();
    void perform(CCHttpResponse* response);

    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _requestAdded;
    bool _quit = false;
    std::deque<CCHttpResponse*> _requests;   // waiting for the worker
    std::deque<CCHttpResponse*> _responses;  // waiting for the dispatcher
    std::atomic<int> _timeoutForConnect{30};
    std::atomic<int> _timeoutForRead{60};
};

}  // namespace extension
}  // namespace cocos2d

#endif
