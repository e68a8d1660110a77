/*
 * Downloads the package URL into a temporary zip in the storage folder on a worker thread, unpacks
 * it with unpackArchive, and passes every result to the delegate on the main thread. Worker code
 * posts heap records with postMessage into the Helper's mutex-guarded queue. The Helper, scheduled
 * every frame from the constructor, drains the queue oldest first, calls the delegate, frees each
 * payload by its kind, and joins a worker that has cleared _workerRunning. Failure paths delete
 * the temporary package before posting their error.
 */
#include "assets-manager/AssetsManager.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "assets-manager/ArchiveUnpacker.h"
#include "network/CurlSetup.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/user_default/CCUserDefault.h"

namespace cocos2d {
namespace extension {

namespace {

// Seconds; these defaults hold until setTransferLimits replaces them.
const unsigned int kDefaultRequestTimeLimit = 10;
// Used as CURLOPT_LOW_SPEED_TIME together with a one-byte-per-second CURLOPT_LOW_SPEED_LIMIT.
const unsigned int kDefaultStallTimeLimit = 30;

// A storage path as a prefix of names: empty, or ending in "/".
std::string folderPrefix(const std::string& path) {
    // "res" becomes "res/", "res/" stays as it is, and an empty path stays empty, so names joined
    // to it stay relative.
    return path.empty() || path.back() == '/' ? path : path + "/";
}

size_t downLoadPackage(void* data, size_t size, size_t count, void* file) {
    // A short count makes libcurl fail the transfer.
    return fwrite(data, 1, size * count, static_cast<FILE*>(file));
}

// Posts on every call, also when the percentage has not moved; 0 lets the transfer go on. No exception may
// cross libcurl's C frames: a progress that finds no memory ends the transfer as a failed download.
int assetsManagerProgressFunc(void* manager, curl_off_t totalToDownload, curl_off_t nowDownloaded,
                              curl_off_t totalToUpload, curl_off_t nowUploaded) noexcept {
    AssetsManager* self = static_cast<AssetsManager*>(manager);
    try {
        const int percent = self->calculatePercentage(
            static_cast<double>(totalToDownload), static_cast<double>(nowDownloaded),
            static_cast<double>(totalToUpload), static_cast<double>(nowUploaded));
        // The unique_ptr frees the info if postMessage throws; it is released only once the queue
        // holds the record, and from then on the pump frees it.
        std::unique_ptr<AssetsManager::ProgressInfo> progress(new AssetsManager::ProgressInfo{percent, self});
        self->postMessage(AssetsManager::kMsgProgress, progress.get());
        progress.release();
    } catch (const std::bad_alloc&) {
        // A nonzero return makes libcurl abort the transfer, so running out of memory becomes a
        // failed download instead of an exception.
        return 1;
    }
    return 0;
}

}  // namespace

const char* const AssetsManager::kTemporaryPackageName = "cocos2dx-update-temp-package.zip";

// Null arguments become empty strings, and the storage path is normalised so that
// temporaryPackagePath can simply append the package name.
AssetsManager::AssetsManager(const char* packageUrl, const char*, const char* storagePath)
    : _storagePath(folderPrefix(storagePath != nullptr ? storagePath : "")),
      _packageUrl(packageUrl != nullptr ? packageUrl : ""),
      _requestTimeLimit(kDefaultRequestTimeLimit),
      _stallTimeLimit(kDefaultStallTimeLimit) {
    initCurlOnce();
    _helper = new Helper(this);
    // Priority 0, not paused: Helper::update then runs every frame on the main thread and drains
    // the queue.
    CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(_helper, 0, false);
}

AssetsManager::~AssetsManager() {
    // The scheduler holds its own reference: it lets go first, then ours frees the pump.
    CCDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(_helper);
    _helper->release();
}

int AssetsManager::calculatePercentage(double, double, double, double) {
    // Every progress message carries 0 unless a subclass overrides this.
    return 0;
}

void AssetsManager::setTransferLimits(unsigned int requestSeconds, unsigned int stallSeconds) {
    _requestTimeLimit = requestSeconds;
    _stallTimeLimit = stallSeconds;
}

void AssetsManager::postMessage(int what, void* obj) {
    // Same ownership pattern as for progress: the record is freed if queuing throws, and the queue
    // owns it afterwards.
    std::unique_ptr<_Message> message(new _Message{what, obj});
    _helper->sendMessage(message.get());
    message.release();
}

void AssetsManager::sendErrorMessage(ErrorCode code, AssetsManager* manager) {
    // The ErrorInfo is freed by the pump's freeMessage after onError has been called.
    postMessage(kMsgError, new ErrorInfo{code, manager != nullptr ? manager : this});
}

void AssetsManager::removeTemporaryPackage(const std::string& storagePath) {
    // The result of remove is ignored, so a package that was never created or is already gone is
    // not an error.
    remove((folderPrefix(storagePath) + kTemporaryPackageName).c_str());
}

void AssetsManager::failUpdate(ErrorCode code) {
    // The package is deleted before the error is posted, so the delegate only hears of the failure
    // once the disk space is free again.
    removeTemporaryPackage(_storagePath);
    sendErrorMessage(code);
}

bool AssetsManager::performRequest(CURL* curl, const char* method, const std::string& url) {
    std::string why;
    // Any code other than CURLE_OK is logged with its method and address, and reported as false.
    if (performTransfer(curl, &why) == CURLE_OK)
        return true;
    CCLog("AssetsManager: %s %s failed: %s", method, url.c_str(), why.c_str());
    return false;
}

size_t AssetsManager::getVersionCode(void* data, size_t size, size_t count, void* text) {
    // No exception may cross libcurl's C frames: a short count fails the request.
    try {
        static_cast<std::string*>(text)->append(static_cast<const char*>(data), size * count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return size * count;
}

void AssetsManager::setSearchPath() {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), _storagePath);
    files->setSearchPaths(paths);
}

bool AssetsManager::downLoad() {
    // "wb" truncates whatever a previous update left under the same name.
    FILE* file = fopen(temporaryPackagePath().c_str(), "wb");
    if (file == nullptr) {
        failUpdate(CreateFile);
        return false;
    }
    _curl = curl_easy_init();
    bool transferred = false;
    if (_curl != nullptr) {
        curl_easy_setopt(_curl, CURLOPT_URL, _packageUrl.c_str());
        allowHttpOnly(_curl);
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, downLoadPackage);
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, assetsManagerProgressFunc);
        curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);
        // Without signals, libcurl's timeouts are safe on a thread that is not the main one.
        curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(_stallTimeLimit));
        refuseLengthsAbove(_curl);
        // Out of memory on the way is a failed transfer; the handle and the file are let go either way.
        try {
            transferred = performRequest(_curl, "GET", _packageUrl);
        } catch (const std::bad_alloc&) {
            transferred = false;
        }
        curl_easy_cleanup(_curl);
        // Reset so that _curl never points at a handle that has been cleaned up.
        _curl = nullptr;
    }
    // A package that cannot be completed on disk is a failed transfer as well.
    const bool closed = fclose(file) == 0;
    // Example: the transfer succeeds but fclose fails on a full disk; the reason is logged here,
    // and then Network is reported below.
    if (transferred && !closed)
        CCLog("AssetsManager: GET %s failed: the package could not be written whole: %s", _packageUrl.c_str(),
              strerror(errno));
    if (!transferred || !closed) {
        failUpdate(Network);
        return false;
    }
    return true;
}

bool AssetsManager::uncompress() {
    // A failure is only returned; the caller decides whether to post Uncompress.
    return unpackArchive(temporaryPackagePath(), _storagePath);
}

AssetsManager::Helper::~Helper() {
    // Messages still queued when the pump is destroyed are freed together with their payloads, and
    // are never delivered.
    for (_Message* message : _messageQueue)
        freeMessage(message);
}

void AssetsManager::Helper::sendMessage(_Message* message) {
    // Held only for the push, so a worker waits at most for one drain by the main thread.
    std::lock_guard<std::mutex> lock(_messageQueueMutex);
    _messageQueue.push_back(message);
}

void AssetsManager::Helper::update(float) {
    handleMessages();
    // A worker that has cleared its flag has posted its last message and is ending: the join is
    // immediate, and no thread is left unjoined when the process ends with the manager still there.
    if (!_manager->_workerRunning && _manager->_worker.joinable())
        _manager->_worker.join();
}

void AssetsManager::Helper::handleMessages() {
    // Held for the whole drain, so messages posted during the drain wait until the next frame, and
    // a callback posting to its own manager would deadlock.
    std::lock_guard<std::mutex> lock(_messageQueueMutex);
    while (!_messageQueue.empty()) {
        _Message* message = _messageQueue.front();
        _messageQueue.pop_front();
        switch (message->what) {
            // The payload of kind 0 is the manager itself, and freeMessage never deletes it.
            case kMsgUpdateSucceeded:
                handleUpdateSucceed(message);
                break;
            case kMsgProgress: {
                const ProgressInfo* info = static_cast<ProgressInfo*>(message->obj);
                if (info->manager->_delegate != nullptr)
                    info->manager->_delegate->onProgress(info->percent);
                break;
            }
            case kMsgError: {
                const ErrorInfo* info = static_cast<ErrorInfo*>(message->obj);
                if (info->manager->_delegate != nullptr)
                    info->manager->_delegate->onError(info->code);
                break;
            }
            case kMsgPackageDownloadStarted:
            case kMsgPackageDownloaded: {
                const FileOperationInfo* info = static_cast<FileOperationInfo*>(message->obj);
                if (info->manager->_delegate != nullptr) {
                    info->manager->_delegate->onFileOperation(info->packageUrl.c_str(),
                                                              message->what == kMsgPackageDownloaded ? 2 : 1);
                }
                break;
            }
            case kMsgCheckResult: {
                const CheckUpdateInfo* info = static_cast<CheckUpdateInfo*>(message->obj);
                if (info->manager->_delegate != nullptr) {
                    info->manager->_delegate->onCheckUpdate(info->found, info->totalBytes);
                }
                break;
            }
            default:
                break;
        }
        // The payload is freed according to the same kind that chose its handler.
        freeMessage(message);
    }
}

void AssetsManager::Helper::handleUpdateSucceed(_Message* message) {
    AssetsManager* manager = static_cast<AssetsManager*>(message->obj);
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    // The new version is stored and the pending download code is cleared, then flushed, before the
    // storage folder is made the first search path.
    defaults->setStringForKey("current-version-code", manager->_version);
    defaults->setStringForKey("downloaded-version-code", "");
    defaults->flush();
    manager->setSearchPath();
    // The package is only deleted once the defaults are on disk, and onSuccess is called last.
    removeTemporaryPackage(manager->_storagePath);
    if (manager->_delegate != nullptr)
        manager->_delegate->onSuccess();
}

void AssetsManager::Helper::freeMessage(_Message* message) {
    switch (message->what) {
        case kMsgProgress:
            delete static_cast<ProgressInfo*>(message->obj);
            break;
        case kMsgError:
            delete static_cast<ErrorInfo*>(message->obj);
            break;
        case kMsgPackageDownloadStarted:
        case kMsgPackageDownloaded:
            delete static_cast<FileOperationInfo*>(message->obj);
            break;
        case kMsgCheckResult:
            delete static_cast<CheckUpdateInfo*>(message->obj);
            break;
        default:  // kind 0 carries the manager; other kinds carry nothing the pump owns
            break;
    }
    delete message;
}

}  // namespace extension
}  // namespace cocos2d
