#ifndef ZELVO_EXTENSIONS_ASSETS_MANAGER_H
#define ZELVO_EXTENSIONS_ASSETS_MANAGER_H

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "cocoa/CCObject.h"

typedef void CURL;

namespace cocos2d {
namespace extension {

class AssetsManagerDelegateProtocol;

// Downloads a resource package over HTTP into a storage folder and unpacks it there. Transfers and
// unpacking run on a worker thread owned by a subclass; every result reaches the delegate on the main
// thread through the per-frame pump.
class AssetsManager {
public:
    enum ErrorCode {
        CreateFile = 0,  // the temporary package file cannot be created
        Network,         // a transfer fails
        NoNewVersion,
        Uncompress,  // a package cannot be unpacked
    };

    // Message kinds; 1 is not used.
    enum {
        kMsgUpdateSucceeded = 0,
        kMsgProgress = 2,
        kMsgError = 3,
        kMsgPackageDownloadStarted = 4,
        kMsgPackageDownloaded = 5,
        kMsgCheckResult = 6,
    };

    // A record and its payload are allocated by the poster and freed by the pump.
    struct _Message {
        int what;
        void* obj;  // kind 0: the manager itself, never freed
    };
    struct ProgressInfo {
        int percent;
        AssetsManager* manager;
    };
    struct ErrorInfo {
        ErrorCode code;
        AssetsManager* manager;
    };
    // Kinds 4 and 5 carry their own copy of the URL: the worker moves on while the message waits.
    struct FileOperationInfo {
        AssetsManager* manager;
        std::string packageUrl;
    };
    struct CheckUpdateInfo {
        bool found;
        int totalBytes;
        AssetsManager* manager;
    };

    // The main-thread pump. Its mutex is held for the whole drain, delegate callbacks included, so a
    // callback must never post to its own manager.
    class Helper : public cocos2d::CCObject {
    public:
        explicit Helper(AssetsManager* manager) : _manager(manager) {}
        ~Helper() override;

        // Any thread.
        void sendMessage(_Message* message);
        // Main thread, every frame: handles every queued message, oldest first, then joins a worker that
        // has ended.
        void update(float dt) override;
        void handleUpdateSucceed(_Message* message);

    private:
        void handleMessages();
        static void freeMessage(_Message* message);

        AssetsManager* _manager;
        std::deque<_Message*> _messageQueue;
        std::mutex _messageQueueMutex;
    };

    // The version-file address is accepted and not used.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    virtual ~AssetsManager();

    virtual bool checkUpdate() { return false; }
    virtual void update() {}
    // The percentage to report for one transfer progress call; libcurl's values in libcurl's order.
    virtual int calculatePercentage(double totalToDownload, double nowDownloaded, double totalToUpload,
                                    double nowUploaded);

    void setPackageUrl(const char* url) { _packageUrl = url != nullptr ? url : ""; }
    const std::string& getStoragePath() const { return _storagePath; }
    void setDelegate(AssetsManagerDelegateProtocol* delegate) { _delegate = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }
    void setConnectionTimeout(unsigned int seconds) { _connectionTimeout = seconds; }
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }

    // Limits that keep a silent server from holding a thread for good: every request that reads a
    // short answer ends after `requestSeconds`, and a package transfer ends when it receives less than
    // one byte a second for `stallSeconds`. Main thread, while no worker runs.
    void setTransferLimits(unsigned int requestSeconds, unsigned int stallSeconds);
    unsigned int getRequestTimeLimit() const { return _requestTimeLimit; }
    unsigned int getStallTimeLimit() const { return _stallTimeLimit; }

    // Worker: the package URL into the temporary package file. Fails the update with CreateFile or
    // Network.
    bool downLoad();
    // Worker: the temporary package file into the storage folder. Posts nothing.
    bool uncompress();
    // Main thread: the storage path becomes the first search path, also when it is listed already.
    void setSearchPath();
    // Worker: drops the temporary package, then posts the error, so a failed update leaves no package
    // behind to fill the disk.
    void failUpdate(ErrorCode code);
    // Any thread; a null manager means this one.
    void sendErrorMessage(ErrorCode code, AssetsManager* manager = nullptr);
    // Any thread: queues a record of kind `what` whose payload `obj` the pump frees after handling.
    void postMessage(int what, void* obj);

    // Performs a request of the version chain or of the download; a failure is logged with the address and
    // libcurl's reason, since the screen only says that the update failed. Any thread.
    static bool performRequest(CURL* curl, const char* method, const std::string& url);
    // libcurl write callback appending to the std::string given as user data.
    static size_t getVersionCode(void* data, size_t size, size_t count, void* text);

    static const char* const kTemporaryPackageName;
    // Any thread: deletes the temporary package in `storagePath` (with or without its final "/"). Only a
    // running update reads it, so a failed or killed update must not leave it behind to fill the disk.
    static void removeTemporaryPackage(const std::string& storagePath);

protected:
    std::string temporaryPackagePath() const { return _storagePath + kTemporaryPackageName; }

    std::string _storagePath;  // ends in "/" unless empty
    std::string _version;      // stored in the user defaults on success; nothing sets it
    std::string _packageUrl;   // worker only
    CURL* _curl = nullptr;     // the package transfer while it runs
    Helper* _helper = nullptr;
    // Set on the main thread before the worker starts, cleared by the worker as its last action.
    std::atomic<bool> _workerRunning{false};
    std::thread _worker;
    unsigned int _connectionTimeout = 0;  // seconds, 0: none
    unsigned int _requestTimeLimit;
    unsigned int _stallTimeLimit;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
};

// Called on the main thread only, by the pump.
class AssetsManagerDelegateProtocol {
public:
    virtual void onError(AssetsManager::ErrorCode code) = 0;
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
    // operation 1: the package's download starts; 2: it has been downloaded and its unpacking follows.
    virtual void onFileOperation(const char* packageUrl, int operation) = 0;
    virtual void onCheckUpdate(bool found, int totalBytes) = 0;
};

}  // namespace extension
}  // namespace cocos2d

#endif
