#ifndef ZELVO_EXTENSIONS_HTTP_REQUEST_H
#define ZELVO_EXTENSIONS_HTTP_REQUEST_H

#include <string>
#include <vector>

#include "cocoa/CCObject.h"

namespace cocos2d {
namespace extension {

// What the engine's HTTP client is to send and whom it tells. Filled on the main thread before it is sent;
// the client's worker only reads it.
class CCHttpRequest : public CCObject {
public:
    enum HttpRequestType { kHttpGet, kHttpPost, kHttpUnkown };

    CCHttpRequest() = default;
    ~CCHttpRequest() override;

    void setRequestType(HttpRequestType type) { _requestType = type; }
    HttpRequestType getRequestType() const { return _requestType; }
    void setUrl(const char* url) { _url = url ? url : ""; }
    const char* getUrl() const { return _url.c_str(); }
    // The POST body: `size` bytes from `data`.
    void setRequestData(const char* data, unsigned int size) { _requestData.assign(data, data + size); }
    const char* getRequestData() const { return _requestData.data(); }
    unsigned int getRequestDataSize() const { return static_cast<unsigned int>(_requestData.size()); }
    void setTag(const char* tag) { _tag = tag ? tag : ""; }
    const char* getTag() const { return _tag.c_str(); }
    // "Name: value" lines sent with the request.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // The target is retained until the request is destroyed (or given another target).
    void setResponseCallback(CCObject* target, SEL_CallFuncND selector);
    CCObject* getTarget() const { return _target; }
    SEL_CallFuncND getSelector() const { return _selector; }

private:
    HttpRequestType _requestType = kHttpUnkown;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    std::vector<std::string> _headers;
    CCObject* _target = nullptr;
    SEL_CallFuncND _selector = nullptr;
};

}  // namespace extension
}  // namespace cocos2d

#endif
