#include "XMLHTTPRequest.h"

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <js/String.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "ScriptingCore.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"
#include "network/CCQuickNetwork.h"
#include "network/HttpClient.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

enum { kNativeSlot, kCallbackSlot, kSlotCount };

void finalizeRequest(JS::GCContext*, JSObject* obj);

const JSClassOps kClassOps = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, finalizeRequest, nullptr, nullptr, nullptr,
};

// Finalized on the main thread: the finalizer gives back a reference count that is not atomic.
const JSClass kClass = {
    "XMLHttpRequest", JSCLASS_HAS_RESERVED_SLOTS(kSlotCount) | JSCLASS_FOREGROUND_FINALIZE,
    &kClassOps,       nullptr,
    nullptr,          nullptr,
};

// The natives whose script objects are rooted for outstanding transfers.
std::unordered_set<MinXmlHttpRequest*>& rootedRequests() {
    static auto* requests = new std::unordered_set<MinXmlHttpRequest*>();
    return *requests;
}

MinXmlHttpRequest* nativeOf(JSObject* obj) {
    if (!obj || JS::GetClass(obj) != &kClass) {
        return nullptr;
    }
    const JS::Value slot = JS::GetReservedSlot(obj, kNativeSlot);
    return slot.isUndefined() ? nullptr : static_cast<MinXmlHttpRequest*>(slot.toPrivate());
}

void finalizeRequest(JS::GCContext*, JSObject* obj) {
    if (MinXmlHttpRequest* native = nativeOf(obj)) {
        native->release();
    }
}

MinXmlHttpRequest* nativeOfThis(JSContext* cx, const JS::CallArgs& args, const char* name) {
    MinXmlHttpRequest* native = args.thisv().isObject() ? nativeOf(&args.thisv().toObject()) : nullptr;
    if (!native) {
        JS_ReportErrorUTF8(cx, "Invalid object call for function %s", name);
    }
    return native;
}

bool invalidCall(JSContext* cx, const char* name) {
    JS_ReportErrorUTF8(cx, "invalid call: %s", name);
    return false;
}

// One character per byte, up to the first NUL.
bool byteText(JSContext* cx, const char* text, JS::MutableHandleValue result) {
    JSString* str = JS_NewStringCopyZ(cx, text);
    if (!str) {
        JS_ReportErrorUTF8(cx, "Error trying to create JSString from data");
        return false;
    }
    result.setString(str);
    return true;
}

bool dataText(JSContext* cx, const std::vector<char>& data, JS::MutableHandleValue result) {
    const std::string text(data.begin(), data.end());
    return byteText(cx, text.c_str(), result);
}

// The value as a script string, as UTF-8 up to its first character with code 0; false on a throwing
// conversion or an unpaired surrogate.
bool valueToUtf8(JSContext* cx, JS::HandleValue value, std::string* out) {
    JS::RootedString str(cx, JS::ToString(cx, value));
    if (!str) {
        return false;
    }
    const size_t length = JS_GetStringLength(str);
    std::unique_ptr<char16_t[]> units(new char16_t[length + 1]);
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(units.get(), length), str)) {
        return false;
    }
    units[length] = 0;
    long read = 0;
    long written = 0;
    char* utf8 = cc_utf16_to_utf8(reinterpret_cast<unsigned short*>(units.get()), static_cast<long>(length),
                                  &read, &written);
    if (!utf8) {
        return false;
    }
    out->assign(utf8, written);
    delete[] utf8;
    return true;
}

// Turns the argument into its script string in place, so that the conversion after the check reads the
// same text even where a toString would answer otherwise a second time. False, with a script error, when
// the text holds CR, LF or NUL: in a header line they would end it and start lines of the script's making.
// The script string is what is looked at, since the conversion ends the text at its first NUL.
bool headerFieldText(JSContext* cx, JS::MutableHandleValue arg) {
    JS::RootedString text(cx, JS::ToString(cx, arg));
    if (!text) {
        return false;
    }
    arg.setString(text);
    JSLinearString* linear = JS_EnsureLinearString(cx, text);
    if (!linear) {
        return false;
    }
    for (size_t i = 0; i < JS::GetLinearStringLength(linear); ++i) {
        const char16_t c = JS::GetLinearStringCharAt(linear, i);
        if (c == u'\r' || c == u'\n' || c == u'\0') {
            JS_ReportErrorUTF8(cx, "setRequestHeader: a header name or value holds CR, LF or NUL");
            return false;
        }
    }
    return true;
}

std::string lowercase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool constructRequest(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!args.isConstructing()) {
        JS_ReportErrorUTF8(cx, "XMLHttpRequest must be called with new");
        return false;
    }
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &kClass, args));
    if (!obj) {
        return false;
    }
    // The script object owns the native's first reference.
    JS::SetReservedSlot(obj, kNativeSlot, JS::PrivateValue(new MinXmlHttpRequest()));
    JS::SetReservedSlot(obj, kCallbackSlot, JS::NullValue());
    args.rval().setObject(*obj);
    return true;
}

}  // namespace

// The native of `this`; a native that writes no result gives undefined.
#define XHR_NATIVE(prefix, member, name)                                                    \
    bool MinXmlHttpRequest_##prefix##_##name(JSContext* cx, unsigned argc, JS::Value* vp) { \
        JS::CallArgs args = JS::CallArgsFromVp(argc, vp);                                   \
        MinXmlHttpRequest* native = nativeOfThis(cx, args, #name);                          \
        args.rval().setUndefined();                                                         \
        return native && native->member(cx, argc, vp);                                      \
    }
#define XHR_FUNCTION(name) XHR_NATIVE(func, name, name)
#define XHR_GETTER(name) XHR_NATIVE(get, _js_get_##name, name)

XHR_FUNCTION(getRequest)
XHR_FUNCTION(open)
XHR_FUNCTION(abort)
XHR_FUNCTION(send)
XHR_FUNCTION(setRequestHeader)
XHR_FUNCTION(getAllResponseHeaders)
XHR_FUNCTION(getResponseHeader)
XHR_FUNCTION(overrideMimeType)
XHR_GETTER(readyState)
XHR_GETTER(status)
XHR_GETTER(statusText)
XHR_GETTER(responseText)
XHR_GETTER(response)
XHR_GETTER(onreadystatechange)
XHR_NATIVE(set, _js_set_onreadystatechange, onreadystatechange)

void MinXmlHttpRequest::_js_register(JSContext* cx, JS::HandleObject global) {
    static const JSFunctionSpec kFunctions[] = {
        JS_FN("getRequest", MinXmlHttpRequest_func_getRequest, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("open", MinXmlHttpRequest_func_open, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("abort", MinXmlHttpRequest_func_abort, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("send", MinXmlHttpRequest_func_send, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("setRequestHeader", MinXmlHttpRequest_func_setRequestHeader, 0,
              JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("getAllResponseHeaders", MinXmlHttpRequest_func_getAllResponseHeaders, 0,
              JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("getResponseHeader", MinXmlHttpRequest_func_getResponseHeader, 0,
              JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FN("overrideMimeType", MinXmlHttpRequest_func_overrideMimeType, 0,
              JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_FS_END,
    };
    static const JSPropertySpec kProperties[] = {
        JS_PSG("readyState", MinXmlHttpRequest_get_readyState, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PSG("status", MinXmlHttpRequest_get_status, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PSG("statusText", MinXmlHttpRequest_get_statusText, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PSG("responseText", MinXmlHttpRequest_get_responseText, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PSG("response", MinXmlHttpRequest_get_response, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PSGS("onreadystatechange", MinXmlHttpRequest_get_onreadystatechange,
                MinXmlHttpRequest_set_onreadystatechange, JSPROP_ENUMERATE | JSPROP_PERMANENT),
        JS_PS_END,
    };
    JS_InitClass(cx, global, nullptr, &kClass, constructRequest, 0, kProperties, kFunctions, nullptr,
                 nullptr);
}

void MinXmlHttpRequest::releaseAllForContext() {
    for (MinXmlHttpRequest* request : rootedRequests()) {
        delete request->_root;
        request->_root = nullptr;
    }
    rootedRequests().clear();
}

size_t MinXmlHttpRequest::s_instances = 0;

MinXmlHttpRequest::MinXmlHttpRequest() : _httpRequest(new CCHttpRequest()) {
    ++s_instances;
}

MinXmlHttpRequest::~MinXmlHttpRequest() {
    --s_instances;
    // Made by the constructor or after a send, never sent.
    if (_httpRequest) {
        _httpRequest->release();
    }
}

void MinXmlHttpRequest::beginTransfer(JSObject* scriptObject) {
    if (_outstanding++ == 0) {
        _root =
            new JS::PersistentRootedObject(ScriptingCore::getInstance()->getGlobalContext(), scriptObject);
        rootedRequests().insert(this);
    }
}

void MinXmlHttpRequest::endTransfer() {
    if (--_outstanding == 0 && _root) {
        rootedRequests().erase(this);
        delete _root;
        _root = nullptr;
    }
}

void MinXmlHttpRequest::callOnReadyStateChange() {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    JS::RootedValue callback(cx, JS::GetReservedSlot(*_root, kCallbackSlot));
    if (!callback.isObject() || !JS::IsCallable(&callback.toObject())) {
        return;
    }
    JS::RootedValue result(cx);
    if (!JS_CallFunctionValue(cx, nullptr, callback, JS::HandleValueArray::empty(), &result)) {
        ScriptingCore::reportPendingException(cx);
    }
}

bool MinXmlHttpRequest::getRequest(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 1) {
        return invalidCall(cx, "getRequest");
    }
    std::string url;
    if (!valueToUtf8(cx, args[0], &url)) {
        if (!JS_IsExceptionPending(cx)) {
            JS_ReportErrorUTF8(cx, "Error processing arguments");
        }
        return false;
    }
    _quickRequestUsed = true;
    // Given back once the request has told this object how it ended.
    retain();
    beginTransfer(&args.thisv().toObject());
    CCQuickNetwork::createHTTPRequest(this, url.c_str(), CCQuickHTTPRequest::kMethodGet);
    return true;
}

void MinXmlHttpRequest::requestFinished(CCQuickHTTPRequest* request) {
    request->cancel();
    if (hasScriptObject()) {
        _status = 200;
        _quickResponseText = request->getResponseString();
        callOnReadyStateChange();
    }
    endTransfer();
    release();
}

void MinXmlHttpRequest::requestFailed(CCQuickHTTPRequest* request) {
    request->cancel();
    if (hasScriptObject()) {
        _status = 0;
        callOnReadyStateChange();
    }
    endTransfer();
    release();
}

bool MinXmlHttpRequest::open(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc < 2) {
        return invalidCall(cx, "open");
    }
    const char* method = nullptr;
    const char* url = nullptr;
    bool ok = jsval_to_charptr(cx, args[0], &method);
    ok &= jsval_to_charptr(cx, args[1], &url);
    JSB_CHECK_CONVERSIONS(cx, ok);
    _meth = method;
    _url = url;
    _readyState = OPENED;
    _requestHeaders.clear();
    return true;
}

bool MinXmlHttpRequest::abort(JSContext*, unsigned int, JS::Value*) {
    // The outcomes of the sends so far are dropped when they come.
    _abortedSends = _sends;
    _readyState = UNSENT;
    return true;
}

bool MinXmlHttpRequest::send(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc > 1) {
        return invalidCall(cx, "send");
    }
    const char* data = nullptr;
    if (argc == 1 && !args[0].isNullOrUndefined()) {
        JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &data));
    }
    if (!_httpRequest) {
        _httpRequest = new CCHttpRequest();
    }
    const bool isPost = lowercase(_meth) == "post";
    _httpRequest->setRequestType(isPost ? CCHttpRequest::kHttpPost : CCHttpRequest::kHttpGet);
    _httpRequest->setUrl(_url.c_str());
    if (isPost && data) {
        _httpRequest->setRequestData(data, static_cast<unsigned int>(strlen(data)));
    }
    _httpRequest->setHeaders(_requestHeaders);
    // The tag numbers the send, so that an abort can tell which outcomes to drop.
    _httpRequest->setTag(std::to_string(++_sends).c_str());
    // The request holds this object until it has been answered.
    _httpRequest->setResponseCallback(this, callfuncND_selector(MinXmlHttpRequest::handle_requestResponse));
    beginTransfer(&args.thisv().toObject());
    CCHttpClient::getInstance()->send(_httpRequest);
    _httpRequest->release();
    _httpRequest = nullptr;
    return true;
}

void MinXmlHttpRequest::handle_requestResponse(CCNode*, void* data) {
    CCHttpResponse* response = static_cast<CCHttpResponse*>(data);
    const unsigned int send = static_cast<unsigned int>(std::stoul(response->getHttpRequest()->getTag()));
    if (hasScriptObject() && send > _abortedSends) {
        // No completed transfer reads as status 0.
        _status = response->getResponseCode() < 0 ? 0 : response->getResponseCode();
        _data = *response->getResponseData();
        parseResponseHeaders(*response->getResponseHeader());
        _readyState = DONE;
        callOnReadyStateChange();
    }
    endTransfer();
}

void MinXmlHttpRequest::parseResponseHeaders(const std::vector<char>& raw) {
    _responseHeaders.clear();
    _statusText.clear();
    const std::string text(raw.begin(), raw.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new answer, after a redirect or an interim one: only the last one's headers count.
            _responseHeaders.clear();
            const size_t code = line.find(' ');
            const size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
            _statusText = reason == std::string::npos ? "" : line.substr(reason + 1);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t value = line.find_first_not_of(" \t", colon + 1);
        _responseHeaders.emplace_back(line.substr(0, colon),
                                      value == std::string::npos ? "" : line.substr(value));
    }
}

bool MinXmlHttpRequest::setRequestHeader(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 2) {
        return invalidCall(cx, "setRequestHeader");
    }
    const char* name = nullptr;
    const char* value = nullptr;
    const bool ok = headerFieldText(cx, args[0]) && headerFieldText(cx, args[1]) &&
                    jsval_to_charptr(cx, args[0], &name) && jsval_to_charptr(cx, args[1], &value);
    JSB_CHECK_CONVERSIONS(cx, ok);
    _requestHeaders.push_back(std::string(name) + ": " + value);
    return true;
}

bool MinXmlHttpRequest::getAllResponseHeaders(JSContext* cx, unsigned int argc, JS::Value* vp) {
    std::string text;
    for (const auto& header : _responseHeaders) {
        text += header.first + ": " + header.second + "\r\n";
    }
    return byteText(cx, text.c_str(), JS::CallArgsFromVp(argc, vp).rval());
}

bool MinXmlHttpRequest::getResponseHeader(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 1) {
        return invalidCall(cx, "getResponseHeader");
    }
    const char* name = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &name));
    const std::string wanted = lowercase(name);
    for (const auto& header : _responseHeaders) {
        if (lowercase(header.first) == wanted) {
            return byteText(cx, header.second.c_str(), args.rval());
        }
    }
    args.rval().setNull();
    return true;
}

bool MinXmlHttpRequest::overrideMimeType(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 1) {
        return invalidCall(cx, "overrideMimeType");
    }
    const char* type = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &type));
    _mimeType = type;
    return true;
}

bool MinXmlHttpRequest::_js_get_readyState(JSContext*, unsigned int argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setInt32(_readyState);
    return true;
}

bool MinXmlHttpRequest::_js_get_status(JSContext*, unsigned int argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setInt32(_status);
    return true;
}

bool MinXmlHttpRequest::_js_get_statusText(JSContext* cx, unsigned int argc, JS::Value* vp) {
    return byteText(cx, _statusText.c_str(), JS::CallArgsFromVp(argc, vp).rval());
}

bool MinXmlHttpRequest::_js_get_responseText(JSContext* cx, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!_quickResponseText.empty()) {
        return byteText(cx, _quickResponseText.c_str(), args.rval());
    }
    return dataText(cx, _data, args.rval());
}

bool MinXmlHttpRequest::_js_get_response(JSContext* cx, unsigned int argc, JS::Value* vp) {
    return dataText(cx, _data, JS::CallArgsFromVp(argc, vp).rval());
}

bool MinXmlHttpRequest::_js_get_onreadystatechange(JSContext*, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().set(JS::GetReservedSlot(&args.thisv().toObject(), kCallbackSlot));
    return true;
}

bool MinXmlHttpRequest::_js_set_onreadystatechange(JSContext*, unsigned int argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Kept on the script object, so that a callback that holds its own request keeps no cycle alive.
    const bool callable = args.get(0).isObject() && JS::IsCallable(&args.get(0).toObject());
    JS::SetReservedSlot(&args.thisv().toObject(), kCallbackSlot, callable ? args.get(0) : JS::NullValue());
    return true;
}
