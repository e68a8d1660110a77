#ifndef ZELVO_SERVERHOSTS_H
#define ZELVO_SERVERHOSTS_H

#include <string>

// The hosts of the code-upload and login-verification endpoints ("name" or "name:port"). The product's
// own are compiled in; a host that runs against other servers sets its own at launch, on the main thread,
// before anything reads them.
class ServerHosts {
public:
    static const std::string& codeUploadHost();
    static const std::string& loginHost();

    // An empty host restores the product's.
    static void setCodeUploadHost(const std::string& host);
    static void setLoginHost(const std::string& host);

private:
    ServerHosts() = delete;
};

#endif
