#ifndef ZELVO_ZPACKAGELOADER_H
#define ZELVO_ZPACKAGELOADER_H

#include <cstddef>
#include <map>
#include <string>

#include "base_nodes/CCNode.h"
#include "network/CCQuickHTTPRequest.h"

// Downloads resource packages on demand from addresses the scripts give: a zip package is saved into
// "tmpdir/" of the writable folder, unpacked there and deleted; a gzip text is inflated in memory. Every
// started download ends in exactly one script callback:
//   kind 1, one whole gzip member of a non-empty text: ZPackageLoaderManagerGotFile(file name, text),
//     called;
//   kind 2, unpacked:       "ZPackageLoaderManagerZipFinished('<file name>');"
//   other kinds, unpacked:  "ZPackageLoaderManagerResetLoaderByKey('<file name>');"
//   any failure:            "ZPackageLoaderManagerClearErrorByKey('<file name>');"
// The file name is the URL's part after its last "/", escaped within the quotes. Main thread only.
class ZPackageLoader : public cocos2d::CCNode, public cocos2d::extension::CCQuickHTTPRequestDelegate {
public:
    enum {
        kPackageKindCard = 0,  // zip; also every kind not listed and a completion nothing waited for
        kPackageKindText = 1,  // gzip text
        kPackageKindZip = 2,
    };
    // A package body, or the text a text package inflates to, beyond this fails the download: the
    // loader holds the body, and a text package its inflated text, in memory. A body is refused at its
    // announced length, or as soon as it grows past the bound.
    static constexpr size_t kMaxPackageBytes = 256u << 20;

    // The one loader, made on first use and never freed, so its pending downloads outlive every reset
    // of the script engine.
    static ZPackageLoader* getInstance();

    // Start a GET of the URL when it is not empty and holds ".zip" (`addToDownLoad`) or "."
    // (`addToDownLoadWithSuffix`) anywhere; the URL's kind becomes `kind`. True when a transfer started.
    bool addToDownLoad(const char* url, int kind);
    bool addToDownLoadWithSuffix(const char* url, int kind);
    // The body bound of transfers started after the call; kMaxPackageBytes unless a test sets another.
    void setPackageLimit(size_t bytes) { _packageLimit = bytes; }
    // Whether "tmpdir/" + name exists, file or folder; "a.png" also when only "a.pngzelvo" does.
    bool checkDownloadRes(const char* name);
    // The inflated text of a gzip file (or a plain file's text) found through the search paths, up to
    // its first NUL; "" when there is no readable file.
    std::string unzipRawFileToString(const char* name);

    void requestFinished(cocos2d::extension::CCQuickHTTPRequest* request) override;
    void requestFailed(cocos2d::extension::CCQuickHTTPRequest* request) override;

    // Evaluates the failure callback for the file name.
    void errorClear(const char* name);
    // Unpacks "tmpdir/" + name into "tmpdir/"; true when every entry was unpacked.
    bool uncompress(const char* name);
    // The gzip helpers' lenient inflater (a member cut short gives what inflated); text packages are
    // taken only as whole members.
    static int gzdecompress(unsigned char* data, unsigned long ndata, unsigned char* out,
                            unsigned long* length);

private:
    ZPackageLoader();

    bool startDownload(const char* url, const char* marker, int kind);
    void handleText(const std::string& name, cocos2d::extension::CCQuickHTTPRequest* request);
    void handleZip(const std::string& name, int kind, cocos2d::extension::CCQuickHTTPRequest* request);
    // Evaluates "<function>('<escaped name>');".
    static void evalCallback(const char* function, const std::string& name);

    std::string _folderPath;  // ends in "/"
    // The kind of each URL, by its exact text; a failed transfer leaves its entry.
    std::map<std::string, int> _pendingKinds;
    size_t _packageLimit = kMaxPackageBytes;
};

#endif
