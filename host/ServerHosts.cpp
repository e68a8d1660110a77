#include "ServerHosts.h"

namespace {

const char* const kDefaultCodeUploadHost = "upload.zelvo.invalid";
const char* const kDefaultLoginHost = "login.zelvo.invalid";

std::string& codeUpload() {
    static std::string host = kDefaultCodeUploadHost;
    return host;
}

std::string& login() {
    static std::string host = kDefaultLoginHost;
    return host;
}

}  // namespace

const std::string& ServerHosts::codeUploadHost() {
    return codeUpload();
}

const std::string& ServerHosts::loginHost() {
    return login();
}

void ServerHosts::setCodeUploadHost(const std::string& host) {
    codeUpload() = host.empty() ? kDefaultCodeUploadHost : host;
}

void ServerHosts::setLoginHost(const std::string& host) {
    login() = host.empty() ? kDefaultLoginHost : host;
}
