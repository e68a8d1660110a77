#include "ZPackageLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "GzipHelper.h"
#include "ScriptLiteral.h"
#include "ZScriptBridge.h"
#include "assets-manager/ArchiveUnpacker.h"
#include "network/CCQuickNetwork.h"
#include "platform/CCFileUtils.h"
#include "support/zip_support/ZipUtils.h"

using cocos2d::CCFileUtils;
using cocos2d::extension::CCQuickHTTPRequest;

namespace {

// A text package may inflate to less than this many times its size.
const size_t kTextExpansion = 30;

struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
typedef std::unique_ptr<unsigned char, FreeDeleter> MallocBuffer;

// The URL's part after its last "/" (all of it without one), query and escapes included.
std::string fileNameOf(const char* url) {
    const char* slash = strrchr(url, '/');
    return slash != nullptr ? slash + 1 : url;
}

// A file that cannot be written whole is deleted again; one that cannot be opened is left alone (it may
// be a folder of an earlier package).
bool writeWhole(const std::string& path, const unsigned char* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    if (fclose(file) == 0 && written)
        return true;
    remove(path.c_str());
    return false;
}

}  // namespace

ZPackageLoader* ZPackageLoader::getInstance() {
    static ZPackageLoader* pInstance = new ZPackageLoader();
    return pInstance;
}

ZPackageLoader::ZPackageLoader()
    : _folderPath(CCFileUtils::sharedFileUtils()->getWritablePath() + "tmpdir/") {
    cocos2d::extension::makeFolder(_folderPath);
}

bool ZPackageLoader::addToDownLoad(const char* url, int kind) {
    return startDownload(url, ".zip", kind);
}

bool ZPackageLoader::addToDownLoadWithSuffix(const char* url, int kind) {
    return startDownload(url, ".", kind);
}

bool ZPackageLoader::startDownload(const char* url, const char* marker, int kind) {
    if (url == nullptr || *url == '\0' || strstr(url, marker) == nullptr)
        return false;
    _pendingKinds[url] = kind;
    cocos2d::extension::CCQuickNetwork::createHTTPRequest(this, url, 0, _packageLimit);
    return true;
}

bool ZPackageLoader::checkDownloadRes(const char* name) {
    return CCFileUtils::sharedFileUtils()->isFileExist(_folderPath + name);
}

std::string ZPackageLoader::unzipRawFileToString(const char* name) {
    unsigned char* inflated = nullptr;
    if (cocos2d::ZipUtils::ccInflateGZipFile(name, &inflated) < 0)
        return "";
    // The reader ends its buffer with a NUL, so the text stops at the first one.
    std::string text(reinterpret_cast<const char*>(inflated));
    delete[] inflated;
    return text;
}

void ZPackageLoader::requestFinished(CCQuickHTTPRequest* request) {
    const char* url = request->getUrl();
    int kind = kPackageKindCard;
    const auto pending = _pendingKinds.find(url);
    if (pending != _pendingKinds.end()) {
        kind = pending->second;
        _pendingKinds.erase(pending);
    }
    const std::string name = fileNameOf(url);
    if (kind == kPackageKindText) {
        handleText(name, request);
    } else {
        handleZip(name, kind, request);
    }
}

void ZPackageLoader::requestFailed(CCQuickHTTPRequest* request) {
    errorClear(fileNameOf(request->getUrl()).c_str());
}

void ZPackageLoader::handleText(const std::string& name, CCQuickHTTPRequest* request) {
    const size_t size = request->getResponseDataLength();
    // Inflated straight from the request's own buffer, which zlib only reads.
    unsigned char* body = const_cast<unsigned char*>(request->getResponseBuffer());
    // The inflater needs one byte more than the text, so a text of the bound itself fails as well. A body
    // cut short (a dropped connection without a length) must not pass for a shorter text.
    const size_t capacity = std::min(size * kTextExpansion, kMaxPackageBytes);
    const MallocBuffer text(static_cast<unsigned char*>(calloc(capacity, 1)));
    unsigned long length = capacity;
    if (body == nullptr || text == nullptr || gzdecompressWhole(body, size, text.get(), &length) != 0 ||
        length == 0) {
        errorClear(name.c_str());
        return;
    }
    const std::string inflated(reinterpret_cast<const char*>(text.get()), length);
    ZScriptBridge::callFunction("ZPackageLoaderManagerGotFile", {{name, ZScriptBridge::Argument::kUtf8},
                                                                 {inflated, ZScriptBridge::Argument::kUtf8}});
}

void ZPackageLoader::handleZip(const std::string& name, int kind, CCQuickHTTPRequest* request) {
    const std::string saveName = name.find(".zip") == std::string::npos ? name + ".zip" : name;
    const std::string path = _folderPath + saveName;
    const bool saved = writeWhole(path, request->getResponseBuffer(), request->getResponseDataLength());
    const bool ok = saved && uncompress(saveName.c_str());
    if (saved)
        remove(path.c_str());
    if (!ok)
        errorClear(name.c_str());
    else if (kind == kPackageKindZip)
        evalCallback("ZPackageLoaderManagerZipFinished", name);
    else
        evalCallback("ZPackageLoaderManagerResetLoaderByKey", name);
}

void ZPackageLoader::errorClear(const char* name) {
    evalCallback("ZPackageLoaderManagerClearErrorByKey", name);
}

bool ZPackageLoader::uncompress(const char* name) {
    return cocos2d::extension::unpackArchive(_folderPath + name, _folderPath);
}

int ZPackageLoader::gzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out,
                                 unsigned long* length) {
    return ::gzdecompress(data, ndata, out, length);
}

void ZPackageLoader::evalCallback(const char* function, const std::string& name) {
    const std::string text = std::string(function) + "('" + escapeForScriptString(name) + "');";
    ZScriptBridge::evalString(text.c_str());
}
