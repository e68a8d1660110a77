#ifndef ZELVO_HTTPLOADER_H
#define ZELVO_HTTPLOADER_H

#include "base_nodes/CCNode.h"

// The scripts' HTTP GET and POST over the engine's HTTP client, and the code upload. An answer reaches the
// scripts as a call of the global "onHttpData"(tag, body) or "onHttpError"(tag, error text), each text one
// character per byte; an upload only leaves log lines. The single instance is never released and
// survives every reset of the script engine. Main thread only.
class HttpLoader : public cocos2d::CCNode {
public:
    static HttpLoader* pInstance;

    // The single instance, made on first use, with one more reference for every call: each script native
    // takes one and never gives it back.
    static HttpLoader* getInstance();
    ~HttpLoader() override;

    // Each text is copied before the call returns; a body is sent up to its first NUL.
    void get(const char* url, const char* tag);
    void post(const char* url, const char* tag, const char* body);
    // As post, but the answer only goes to the log.
    void postC(const char* url, const char* tag, const char* body);
    // Sends the code text gzip-compressed and Base64-encoded to the code-upload endpoint, signed over the
    // length of the Base64 text. An empty text sends nothing.
    void uploadCode(const char* code);

    // The engine client's response handlers; data is the CCHttpResponse.
    void onHttpRequestCompleted(cocos2d::CCNode* sender, void* data);
    void onDataCompleted(cocos2d::CCNode* sender, void* data);

private:
    void send(const char* url, const char* tag, const char* body, bool isPost,
              cocos2d::SEL_CallFuncND handler);
};

#endif
