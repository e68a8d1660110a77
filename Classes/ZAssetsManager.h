#ifndef ZELVO_ZASSETSMANAGER_H
#define ZELVO_ZASSETSMANAGER_H

#include <string>
#include <utility>
#include <vector>

#include "assets-manager/AssetsManager.h"

// Walks the resource version chain from the local "version.zelvo" to the newest version on the resource
// server, then downloads and unpacks the packages of that chain, oldest first, on one worker thread.
class ZAssetsManager : public cocos2d::extension::AssetsManager {
public:
    typedef std::pair<std::string, int> PackageInfo;  // package URL, size in bytes (0: unknown)

    // The resource server's base address: "http://" + the resource host + "/kpt/".
    static std::string resourceServerAddress();
    // Main thread, before the first screen is built. An empty host leaves the compiled default.
    static void setResourceHost(const std::string& host);
    static const std::string& getResourceHost();
    // The resource version here: "version.zelvo" read through the search paths (so an unpacked package's
    // copy wins), trailing white space trimmed; "" when there is none.
    static std::string localVersion();
    // The same with `folders` (absolute, each ending in "/") searched in place of the search paths, before
    // the bundle: the version that the update screen will find, for a caller that runs before it.
    static std::string localVersionIn(const std::vector<std::string>& folders);

    // `server` gets a trailing "/" when it has none; null counts as empty.
    ZAssetsManager(const char* server, const char* storagePath);
    // Waits for a running worker first.
    ~ZAssetsManager() override;

    // Main thread, blocking: finds the packages newer than the local version and posts the check
    // result; returns whether there are any.
    bool checkUpdate() override;
    // Main thread: starts the worker over the package list unless one runs.
    void update() override;
    // Worker: one percentage over the whole package list.
    int calculatePercentage(double totalToDownload, double nowDownloaded, double totalToUpload,
                            double nowUploaded) override;

    // The version that follows `version` on the server, or "" when the answer is unusable.
    std::string checkThisVersion(std::string version);
    PackageInfo getPackageInfoOfThisVersion(std::string version);
    const std::vector<PackageInfo>& getPackageList() const { return _packageList; }

    // The worker thread's body; always returns null.
    static void* downloadListAndUncompress(void* manager);
    // A logging hook that writes nothing.
    static void logToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    int totalPackageBytes() const;
    // Worker: fetches and unpacks each listed package in turn; the outcome goes out as a message.
    void updateEachPackage();

    std::string _server;
    std::vector<PackageInfo> _packageList;
    int _downloadedBytes = 0;  // listed sizes of the packages fetched so far in this run; worker only
};

#endif
