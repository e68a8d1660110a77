#ifndef ZELVO_EXTENSIONS_HTTP_RESPONSE_H
#define ZELVO_EXTENSIONS_HTTP_RESPONSE_H

#include <string>
#include <vector>

#include "network/HttpRequest.h"

namespace cocos2d {
namespace extension {

// The outcome of one request. Made on the main thread when the request is sent (it holds the request
// from then on), filled by the client's worker, read on the main thread when it is dispatched.
class CCHttpResponse : public CCObject {
public:
    explicit CCHttpResponse(CCHttpRequest* request) : _request(request) { _request->retain(); }
    ~CCHttpResponse() override { _request->release(); }

    CCHttpRequest* getHttpRequest() const { return _request; }
    // The transfer completed and the status is exactly 200.
    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }
    // Every byte of the body, NULs included.
    std::vector<char>* getResponseData() { return &_responseData; }
    // The header lines as they came, the status line first.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    // The HTTP status, or -1 when no transfer completed.
    int getResponseCode() const { return _responseCode; }
    void setResponseCode(int code) { _responseCode = code; }
    // libcurl's message for this request's own failure; "" when libcurl reported none.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    CCHttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int _responseCode = -1;
    std::string _errorBuffer;
};

}  // namespace extension
}  // namespace cocos2d

#endif
