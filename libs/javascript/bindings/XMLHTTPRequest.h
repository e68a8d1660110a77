#ifndef XMLHTTPREQUEST_H
#define XMLHTTPREQUEST_H

#include <string>
#include <utility>
#include <vector>

#include <jsapi.h>

#include "cocoa/CCObject.h"
#include "network/CCQuickHTTPRequest.h"

namespace cocos2d {
class CCNode;
namespace extension {
class CCHttpRequest;
}
}  // namespace cocos2d

// The native object behind each script "XMLHttpRequest". "open"/"send" go through the engine's HTTP
// client; "getRequest" fetches by GET through a quick request. Either outcome calls "onreadystatechange"
// with no this and no arguments.
//
// The script object holds one reference on its native, given back by its finalizer, so a script object
// never points at a destroyed native. It is rooted only while a transfer of it is outstanding, so that the
// outcome has someone to tell; afterwards it is collected like any object. When the script engine is reset
// with a transfer outstanding, the outcome is dropped. Main thread only.
class MinXmlHttpRequest : public cocos2d::CCObject, public cocos2d::extension::CCQuickHTTPRequestDelegate {
public:
    enum ReadyState { UNSENT = 0, OPENED = 1, HEADERS_RECEIVED = 2, LOADING = 3, DONE = 4 };

    // Registration callback: the global constructor "XMLHttpRequest".
    static void _js_register(JSContext* cx, JS::HandleObject global);
    // Drops the roots of every outstanding transfer; the context is about to go.
    static void releaseAllForContext();

    MinXmlHttpRequest();
    ~MinXmlHttpRequest() override;
    // Natives alive in the process: those of live script objects and of outstanding transfers.
    static size_t instanceCount() { return s_instances; }

    // The natives behind the script functions and properties; `this` is args.thisv().
    bool getRequest(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool open(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool abort(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool send(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool setRequestHeader(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool getAllResponseHeaders(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool getResponseHeader(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool overrideMimeType(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_readyState(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_status(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_statusText(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_responseText(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_response(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_get_onreadystatechange(JSContext* cx, unsigned int argc, JS::Value* vp);
    bool _js_set_onreadystatechange(JSContext* cx, unsigned int argc, JS::Value* vp);

    // CCQuickHTTPRequestDelegate
    void requestFinished(cocos2d::extension::CCQuickHTTPRequest* request) override;
    void requestFailed(cocos2d::extension::CCQuickHTTPRequest* request) override;
    // The engine client's response handler.
    void handle_requestResponse(cocos2d::CCNode* sender, void* data);

private:
    bool _quickRequestUsed = false;
    std::string _quickResponseText;

    // Roots the script object for one more outstanding transfer.
    void beginTransfer(JSObject* scriptObject);
    void endTransfer();
    // False once the script engine has been reset since the outstanding transfers began: their outcomes
    // are dropped.
    bool hasScriptObject() const { return _root != nullptr; }
    void callOnReadyStateChange();
    void parseResponseHeaders(const std::vector<char>& raw);

    std::string _url;
    std::string _meth;
    int _readyState = UNSENT;
    int _status = 0;
    std::string _statusText;
    std::vector<char> _data;
    std::vector<std::pair<std::string, std::string>> _responseHeaders;
    std::vector<std::string> _requestHeaders;
    std::string _mimeType;
    // The record the next "send" fills; a new one is made for every send after the first.
    cocos2d::extension::CCHttpRequest* _httpRequest;
    // Sends so far, and how many of them an "abort" has dropped.
    unsigned int _sends = 0;
    unsigned int _abortedSends = 0;
    int _outstanding = 0;
    JS::PersistentRootedObject* _root = nullptr;

    static size_t s_instances;
};

#endif
