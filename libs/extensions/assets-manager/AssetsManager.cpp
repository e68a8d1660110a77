#include "assets-manager/AssetsManager.h"

#include <curl/curl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "platform/CCFileUtils.h"
#include "support/user_default/CCUserDefault.h"

namespace cocos2d {
namespace extension {

namespace {

const unsigned int kDefaultRequestTimeLimit = 10;
const unsigned int kDefaultStallTimeLimit = 30;
const size_t kEntryNameBufferSize = 512;
const size_t kUnpackChunkSize = 8192;
const size_t kEndRecordSize = 22;

// libcurl may only be set up while one thread runs; the first manager is made on the main thread.
void initCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

size_t downLoadPackage(void* data, size_t size, size_t count, void* file) {
    // A short count makes libcurl fail the transfer.
    return fwrite(data, 1, size * count, static_cast<FILE*>(file));
}

// An entry may only name something inside the storage folder, and the name must fit the name buffer.
bool isSafeEntryName(const char* name, uLong length) {
    if (length == 0 || length >= kEntryNameBufferSize || strlen(name) != length)
        return false;
    if (name[0] == '/' || strchr(name, '\\') != nullptr)
        return false;
    for (const char* part = name;;) {
        const char* slash = strchr(part, '/');
        const size_t partLength = slash != nullptr ? static_cast<size_t>(slash - part) : strlen(part);
        if (partLength == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (slash == nullptr)
            return true;
        part = slash + 1;
    }
}

// minizip's reader does not find an end record at the very start of the file, so it refuses an archive
// without entries, which is that record alone (plus its comment).
bool isEmptyArchive(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char record[kEndRecordSize];
    long size = -1;
    if (fread(record, 1, sizeof record, file) == sizeof record && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    fclose(file);
    if (size < 0 || memcmp(record, "PK\x05\x06", 4) != 0)
        return false;
    const unsigned entries = record[10] | record[11] << 8;
    const unsigned commentLength = record[20] | record[21] << 8;
    return entries == 0 && size == static_cast<long>(kEndRecordSize + commentLength);
}

// Mode 0777 whatever the umask, which other threads may rely on and so is left alone.
void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        chmod(path.c_str(), 0777);
}

// Streams the current entry into `target`; false on a read, write or checksum failure. The entry is
// closed either way.
bool unpackCurrentEntry(unzFile zip, const std::string& target) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    FILE* out = fopen(target.c_str(), "wb");
    if (out == nullptr) {
        unzCloseCurrentFile(zip);
        return false;
    }
    char buffer[kUnpackChunkSize];
    bool written = true;
    int got;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
            written = false;
            break;
        }
    }
    written = fclose(out) == 0 && written && got == 0;
    // Reports a checksum mismatch once the whole entry has been read.
    return unzCloseCurrentFile(zip) == UNZ_OK && written;
}

// Posts on every call, also when the percentage has not moved; 0 lets the transfer go on.
int assetsManagerProgressFunc(void* manager, curl_off_t totalToDownload, curl_off_t nowDownloaded,
                              curl_off_t totalToUpload, curl_off_t nowUploaded) {
    AssetsManager* self = static_cast<AssetsManager*>(manager);
    const int percent =
        self->calculatePercentage(static_cast<double>(totalToDownload), static_cast<double>(nowDownloaded),
                                  static_cast<double>(totalToUpload), static_cast<double>(nowUploaded));
    self->postMessage(AssetsManager::kMsgProgress, new AssetsManager::ProgressInfo{percent, self});
    return 0;
}

}  // namespace

const char* const AssetsManager::kTemporaryPackageName = "cocos2dx-update-temp-package.zip";

AssetsManager::AssetsManager(const char* packageUrl, const char*, const char* storagePath)
    : _storagePath(storagePath != nullptr ? storagePath : ""),
      _packageUrl(packageUrl != nullptr ? packageUrl : ""),
      _requestTimeLimit(kDefaultRequestTimeLimit),
      _stallTimeLimit(kDefaultStallTimeLimit) {
    if (!_storagePath.empty() && _storagePath.back() != '/')
        _storagePath += '/';
    initCurlOnce();
    _helper = new Helper();
    CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(_helper, 0, false);
}

AssetsManager::~AssetsManager() {
    // The scheduler holds its own reference: it lets go first, then ours frees the pump.
    CCDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(_helper);
    _helper->release();
}

int AssetsManager::calculatePercentage(double, double, double, double) {
    return 0;
}

void AssetsManager::setTransferLimits(unsigned int requestSeconds, unsigned int stallSeconds) {
    _requestTimeLimit = requestSeconds;
    _stallTimeLimit = stallSeconds;
}

void AssetsManager::postMessage(int what, void* obj) {
    _helper->sendMessage(new _Message{what, obj});
}

void AssetsManager::sendErrorMessage(ErrorCode code, AssetsManager* manager) {
    postMessage(kMsgError, new ErrorInfo{code, manager != nullptr ? manager : this});
}

size_t AssetsManager::getVersionCode(void* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(static_cast<const char*>(data), size * count);
    return size * count;
}

void AssetsManager::setSearchPath() {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), _storagePath);
    files->setSearchPaths(paths);
}

bool AssetsManager::downLoad() {
    FILE* file = fopen(temporaryPackagePath().c_str(), "wb");
    if (file == nullptr) {
        sendErrorMessage(CreateFile);
        return false;
    }
    _curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    if (_curl != nullptr) {
        curl_easy_setopt(_curl, CURLOPT_URL, _packageUrl.c_str());
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, downLoadPackage);
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, assetsManagerProgressFunc);
        curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(_stallTimeLimit));
        result = curl_easy_perform(_curl);
        curl_easy_cleanup(_curl);
        _curl = nullptr;
    }
    // A package that cannot be completed on disk is a failed transfer as well.
    const bool closed = fclose(file) == 0;
    if (result != CURLE_OK || !closed) {
        sendErrorMessage(Network);
        return false;
    }
    return true;
}

bool AssetsManager::uncompress() {
    const std::string package = temporaryPackagePath();
    unzFile zip = unzOpen(package.c_str());
    if (zip == nullptr)
        return isEmptyArchive(package);
    unz_global_info global;
    bool ok = unzGetGlobalInfo(zip, &global) == UNZ_OK;
    for (uLong i = 0; ok && i < global.number_entry; ++i) {
        unz_file_info info;
        char name[kEntryNameBufferSize];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            !isSafeEntryName(name, info.size_filename)) {
            ok = false;
            break;
        }
        for (const char* slash = strchr(name, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
            makeFolder(_storagePath + std::string(name, static_cast<size_t>(slash - name)));
        }
        // A symbolic-link entry has no special handling: its target text is written as a plain file.
        if (name[info.size_filename - 1] != '/')
            ok = unpackCurrentEntry(zip, _storagePath + name);
        if (ok && i + 1 < global.number_entry)
            ok = unzGoToNextFile(zip) == UNZ_OK;
    }
    unzClose(zip);
    return ok;
}

AssetsManager::Helper::~Helper() {
    for (_Message* message : _messageQueue)
        freeMessage(message);
}

void AssetsManager::Helper::sendMessage(_Message* message) {
    std::lock_guard<std::mutex> lock(_messageQueueMutex);
    _messageQueue.push_back(message);
}

void AssetsManager::Helper::update(float) {
    std::lock_guard<std::mutex> lock(_messageQueueMutex);
    while (!_messageQueue.empty()) {
        _Message* message = _messageQueue.front();
        _messageQueue.pop_front();
        switch (message->what) {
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
        freeMessage(message);
    }
}

void AssetsManager::Helper::handleUpdateSucceed(_Message* message) {
    AssetsManager* manager = static_cast<AssetsManager*>(message->obj);
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    defaults->setStringForKey("current-version-code", manager->_version);
    defaults->setStringForKey("downloaded-version-code", "");
    defaults->flush();
    manager->setSearchPath();
    remove(manager->temporaryPackagePath().c_str());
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
