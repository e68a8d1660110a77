#include "HttpLoader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GzipHelper.h"
#include "ServerHosts.h"
#include "ZScriptBridge.h"
#include "base64.h"
#include "md5.h"
#include "network/HttpClient.h"
#include "platform/CCCommon.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const char kUploadSalt[] = "-kaWu7rTnPsy";
const char kUploadTag[] = "uploadCode";

// Both texts one character per byte, up to their first NUL.
void executeGlobalFunctionName2(const char* name, const char* first, const char* second) {
    ZScriptBridge::callFunction(
        name, {{first, ZScriptBridge::Argument::kBytes}, {second, ZScriptBridge::Argument::kBytes}});
}

void logFailure(CCHttpResponse* response) {
    CCLog("response failed");
    CCLog("error buffer: %s", response->getErrorBuffer());
}

}  // namespace

HttpLoader* HttpLoader::pInstance = nullptr;

HttpLoader* HttpLoader::getInstance() {
    if (!pInstance) {
        pInstance = new HttpLoader();
    }
    pInstance->retain();
    return pInstance;
}

HttpLoader::~HttpLoader() {
    CCHttpClient::getInstance();
    CCHttpClient::destroyInstance();
    if (pInstance == this) {
        pInstance = nullptr;
    }
}

void HttpLoader::get(const char* url, const char* tag) {
    send(url, tag, nullptr, false, callfuncND_selector(HttpLoader::onHttpRequestCompleted));
}

void HttpLoader::post(const char* url, const char* tag, const char* body) {
    send(url, tag, body, true, callfuncND_selector(HttpLoader::onHttpRequestCompleted));
}

void HttpLoader::postC(const char* url, const char* tag, const char* body) {
    send(url, tag, body, true, callfuncND_selector(HttpLoader::onDataCompleted));
}

void HttpLoader::send(const char* url, const char* tag, const char* body, bool isPost,
                      SEL_CallFuncND handler) {
    CCHttpRequest* request = new CCHttpRequest();
    request->setUrl(url);
    request->setRequestType(isPost ? CCHttpRequest::kHttpPost : CCHttpRequest::kHttpGet);
    request->setResponseCallback(this, handler);
    if (isPost && body) {
        request->setRequestData(body, static_cast<unsigned int>(strlen(body)));
    }
    request->setTag(tag);
    CCHttpClient::getInstance()->send(request);
    request->release();
}

void HttpLoader::uploadCode(const char* code) {
    const unsigned long n = code ? strlen(code) : 0;
    // gzcompress refuses empty input and would leave nothing but the capacity behind: nothing is sent.
    if (n == 0) {
        return;
    }
    const unsigned long capacity = 2 * n >= 128 ? 2 * n : 128;
    std::vector<unsigned char> member(capacity);
    unsigned long m = capacity;
    // gzcompress only reads its input.
    unsigned char* input = reinterpret_cast<unsigned char*>(const_cast<char*>(code));
    if (gzcompress(input, n, member.data(), &m) != 0) {
        return;  // not reached with this capacity; never send bytes the compression did not produce
    }
    std::vector<char> text(4 * ((m + 2) / 3) + 1, 0);
    const long length =
        base64_encode(text.data(), reinterpret_cast<char*>(member.data()), static_cast<int>(m));
    const std::string signature = md5(std::to_string(length) + kUploadSalt);
    const std::string url = "http://" + ServerHosts::codeUploadHost() + "/qx/patch.php?c=" + signature;
    const std::string rule(50, '=');
    printf("%s\n", rule.c_str());
    printf("Post data Len: %ld\n", length);
    printf("URL: %s\n", url.c_str());
    printf("%s\n", rule.c_str());
    fflush(stdout);
    postC(url.c_str(), kUploadTag, ("d=" + std::string(text.data())).c_str());
}

void HttpLoader::onHttpRequestCompleted(CCNode*, void* data) {
    CCHttpResponse* response = static_cast<CCHttpResponse*>(data);
    if (!response) {
        return;
    }
    const char* tag = response->getHttpRequest()->getTag();
    if (response->isSucceed()) {
        const std::vector<char>& body = *response->getResponseData();
        const std::string text(body.begin(), body.end());
        executeGlobalFunctionName2("onHttpData", tag, text.c_str());
        return;
    }
    logFailure(response);
    executeGlobalFunctionName2("onHttpError", tag, response->getErrorBuffer());
}

void HttpLoader::onDataCompleted(CCNode*, void* data) {
    CCHttpResponse* response = static_cast<CCHttpResponse*>(data);
    if (!response) {
        return;
    }
    const char* tag = response->getHttpRequest()->getTag();
    if (*tag) {
        CCLog("%s completed", tag);
    }
    CCLog("response code: %d", response->getResponseCode());
    if (!response->isSucceed()) {
        logFailure(response);
    }
}
