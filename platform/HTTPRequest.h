#ifndef ZELVO_PLATFORM_HTTPREQUEST_H
#define ZELVO_PLATFORM_HTTPREQUEST_H

#include <memory>
#include <string>

#include "NSURL.h"

class HTTPRequest;

// Called on the main thread, once per started request.
class HTTPRequestDelegate {
public:
    virtual ~HTTPRequestDelegate() = default;
    // An answer came, whatever its HTTP status.
    virtual void requestFinished(HTTPRequest* request) = 0;
    // No answer: the transfer failed, took too long or brought too much.
    virtual void requestFailed(HTTPRequest* request) = 0;
};

// An asynchronous GET on libcurl. The transfer runs on a thread of its own within fixed limits (no
// redirects, HTTP and HTTPS only); the result is handed to the main thread, which sets it on the request
// and calls the delegate. The thread and the hand-over hold the request, so it may be let go once
// started. The delegate is not owned: one that goes away first must be cleared with setDelegate(nullptr).
// Everything but the transfer is for the main thread.
class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
public:
    static constexpr long kConnectTimeoutSeconds = 10;
    static constexpr long kTimeoutSeconds = 20;
    static constexpr size_t kMaxResponseBytes = 1 << 20;

    static std::shared_ptr<HTTPRequest> requestWithURL(const NSURL& url);
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    const NSURL& url() const { return m_url; }
    void setDelegate(HTTPRequestDelegate* delegate) { m_delegate = delegate; }
    // Starts the transfer; a second call does nothing.
    void startAsynchronous();

    // Set once the delegate is called.
    const std::string& responseString() const { return m_result.body; }
    long responseStatusCode() const { return m_result.status; }
    // Why the request failed; empty when it finished.
    const std::string& error() const { return m_result.error; }

private:
    explicit HTTPRequest(const NSURL& url) : m_url(url) {}

    struct Result {
        std::string body;
        long status = 0;
        std::string error;
    };
    // On the transfer's thread.
    static Result perform(const std::string& url);
    // Any thread: the result goes to the main thread, which delivers it.
    static void handOver(const std::shared_ptr<HTTPRequest>& self, Result result);
    void deliver(Result result);

    NSURL m_url;
    HTTPRequestDelegate* m_delegate = nullptr;
    bool m_started = false;
    Result m_result;
};

#endif
