#include "ZAssetsManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <new>
#include <set>
#include <system_error>

#include "ZNativeUtils.h"
#include "network/CurlSetup.h"
#include "platform/CCFileUtils.h"
#include "platform/CCRunLoop.h"

using cocos2d::CCFileUtils;

namespace {

// The product's resource host. Hosts that are not the product's own set theirs at launch.
const char* const kDefaultResourceHost = "resources.zelvo.invalid";

std::string& resourceHost() {
    static std::string host = kDefaultResourceHost;
    return host;
}

size_t throwAway(void*, size_t size, size_t count, void*) {
    return size * count;
}

const char kVersionFile[] = "version.zelvo";

// The version that the file at `path` names; "" when it cannot be read. A relative path is what the lookup
// gives when no folder holds the file.
std::string versionInFile(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return "";
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "r", &size);
    std::string version;
    if (data != nullptr)
        version.assign(reinterpret_cast<const char*>(data), size);
    delete[] data;
    ZNativeUtils::rtrim(version);
    return version;
}

// More versions than any installation falls behind by: the chain is taken for a server's fault.
const size_t kMaxChainLength = 1000;

// Sizes are never negative; a sum beyond the 32-bit range stays at its top.
int addSizes(int a, int b) {
    return b > INT_MAX - a ? INT_MAX : a + b;
}

}  // namespace

std::string ZAssetsManager::resourceServerAddress() {
    return "http://" + resourceHost() + "/kpt/";
}

void ZAssetsManager::setResourceHost(const std::string& host) {
    resourceHost() = host.empty() ? kDefaultResourceHost : host;
}

const std::string& ZAssetsManager::getResourceHost() {
    return resourceHost();
}

ZAssetsManager::ZAssetsManager(const char* server, const char* storagePath)
    : AssetsManager(nullptr, nullptr, storagePath), _server(server != nullptr ? server : "") {
    if (!_server.empty() && _server.back() != '/')
        _server += '/';
}

ZAssetsManager::~ZAssetsManager() {
    if (_worker.joinable())
        _worker.join();
}

std::string ZAssetsManager::localVersion() {
    return versionInFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(kVersionFile));
}

std::string ZAssetsManager::localVersionIn(const std::vector<std::string>& folders) {
    return versionInFile(CCFileUtils::sharedFileUtils()->fullPathInFolders(kVersionFile, folders));
}

bool ZAssetsManager::checkUpdate() {
    const std::string localVersion = ZAssetsManager::localVersion();

    bool found = false;
    if (!localVersion.empty()) {
        _packageList.clear();
        // A server whose answers go round in a circle, or never end, would otherwise hold the start-up for
        // good.
        std::set<std::string> seen{localVersion};
        std::string current = localVersion;
        for (;;) {
            const std::string next = checkThisVersion(current);
            if (next == current)
                break;
            if (next.empty() || !seen.insert(next).second || _packageList.size() == kMaxChainLength) {
                _packageList.clear();
                current = localVersion;
                break;
            }
            current = next;
            _packageList.push_back(getPackageInfoOfThisVersion(current));
        }
        found = current != localVersion;
    }
    const int total = localVersion.empty() ? 0 : totalPackageBytes();
    postMessage(kMsgCheckResult, new CheckUpdateInfo{found, total, this});
    return found;
}

std::string ZAssetsManager::checkThisVersion(std::string version) {
    if (_server.empty() || version.empty())
        return "";
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return "";
    const std::string url = _server + version + "/version.txt?";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    cocos2d::extension::allowHttpOnly(curl);
    cocos2d::extension::refuseLengthsAbove(curl);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, getVersionCode);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (_connectionTimeout != 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_connectionTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_requestTimeLimit));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const bool performed = performRequest(curl, "GET", url);
    curl_easy_cleanup(curl);
    if (!performed) {
        sendErrorMessage(Network);
        return "";
    }
    ZNativeUtils::rtrim(body);
    // An error page rather than a version.
    if (!body.empty() && body[0] == '<')
        return "";
    return body;
}

ZAssetsManager::PackageInfo ZAssetsManager::getPackageInfoOfThisVersion(std::string version) {
    PackageInfo package(_server + version + "/package.zip", 0);
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return package;
    curl_easy_setopt(curl, CURLOPT_URL, package.first.c_str());
    cocos2d::extension::allowHttpOnly(curl);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, throwAway);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_requestTimeLimit));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (performRequest(curl, "HEAD", package.first)) {
        package.second =
            static_cast<int>(std::min<size_t>(cocos2d::extension::announcedLength(curl), INT_MAX));
    } else {
        sendErrorMessage(Network);
    }
    curl_easy_cleanup(curl);
    return package;
}

void ZAssetsManager::update() {
    if (_workerRunning)
        return;
    // A worker that has cleared the flag has posted its last message and is ending.
    if (_worker.joinable())
        _worker.join();
    _workerRunning = true;
    try {
        _worker = std::thread(downloadListAndUncompress, this);
    } catch (const std::system_error&) {
        // No worker, no download: the screen must hear that the update failed rather than wait for good.
        _workerRunning = false;
        sendErrorMessage(Network);
    }
}

void* ZAssetsManager::downloadListAndUncompress(void* manager) {
    ZAssetsManager* self = static_cast<ZAssetsManager*>(manager);
    // Out of memory fails the update, which the screen offers again; only a failure that cannot even be
    // told ends the run.
    cocos2d::runWorker("the asset manager's worker thread", [self] {
        try {
            self->updateEachPackage();
        } catch (const std::bad_alloc&) {
            self->failUpdate(Network);
        }
    });
    self->_workerRunning = false;
    return nullptr;
}

void ZAssetsManager::updateEachPackage() {
    _downloadedBytes = 0;
    for (const PackageInfo& package : _packageList) {
        setPackageUrl(package.first.c_str());
        postMessage(kMsgPackageDownloadStarted, new FileOperationInfo{this, package.first});
        if (!downLoad())
            return;
        _downloadedBytes = addSizes(_downloadedBytes, package.second);
        postMessage(kMsgPackageDownloaded, new FileOperationInfo{this, package.first});
        if (!uncompress()) {
            failUpdate(Uncompress);
            return;
        }
    }
    postMessage(kMsgUpdateSucceeded, this);
}

int ZAssetsManager::calculatePercentage(double, double nowDownloaded, double, double) {
    const double total = totalPackageBytes();
    const double received = _downloadedBytes + nowDownloaded;
    if (total == 0)
        return received > 0 ? 100 : 0;
    const double percent = received * 100 / total;
    if (percent <= 0)
        return 0;
    if (percent >= 100)
        return 100;
    return static_cast<int>(percent);
}

int ZAssetsManager::totalPackageBytes() const {
    int total = 0;
    for (const PackageInfo& package : _packageList)
        total = addSizes(total, package.second);
    return total;
}

void ZAssetsManager::logToFile(const char*, ...) {}
