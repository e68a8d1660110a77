#ifndef ZELVO_TESTS_PACKAGE_SUPPORT_H
#define ZELVO_TESTS_PACKAGE_SUPPORT_H

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DirectorFrames.h"
#include "ZPackageLoader.h"

namespace httplib {
class Server;
}

namespace package_test {

// A package server on 127.0.0.1. Every GET is answered by its path alone (the query is ignored): the
// body set for it, or 404 with an HTML page.
class PackageServer {
public:
    PackageServer();
    ~PackageServer();

    // "http://127.0.0.1:<port>" + the path with its query.
    std::string url(const std::string& target) const;
    void serve(const std::string& path, const std::string& body);
    // The next request of the path is cut short and so fails; the one after it waits for release().
    void failOnceThenHold(const std::string& path);
    void release();
    // Every request so far as path and query, in arrival order.
    std::vector<std::string> requests() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, int> failThenHold_;  // path: requests of it so far
    std::vector<std::string> requests_;
};

// One gzip member of the text, its header padded with a file name so that the member is `size` bytes
// long when `size` is larger than the plain member.
std::string gzipText(const std::string& text, size_t size = 0);

// The script engine with the script API and recording package callbacks, the loader's "tmpdir" emptied
// and first in the search paths, and the director run frame by frame.
class PackageTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new run of the script engine with the recording callbacks.
    void resetScripts();
    // The callbacks so far, "|"-joined: "got:<name>:<text or null>", "zip:<name>", "reset:<name>",
    // "error:<name>".
    std::string log();
    void clearLog();
    // Frames until `count` callbacks have come (or 20 seconds have passed); then the log.
    std::string logAfter(size_t count);
    void frame() { frames_->frame(); }
    void writeFile(const std::string& path, const std::string& bytes);
    std::string readFile(const std::string& path);
    // Everything under "tmpdir", as sorted relative paths; folders end in "/".
    std::vector<std::string> tmpdirTree();

    ZPackageLoader* loader_ = nullptr;
    std::string tmpdir_;  // ends in "/"
    std::string bundle_;  // ends in "/"
    PackageServer server_;

private:
    std::unique_ptr<DirectorFrames> frames_;
};

}  // namespace package_test

#endif
