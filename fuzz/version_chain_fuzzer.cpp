// The update check's handling of any answer texts: the local version and the answers of a loopback
// resource server, one per request in arrival order; once they run out the server answers each version
// with itself, which ends the chain.
#include <fuzzer/FuzzedDataProvider.h>
#include <httplib.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "FuzzSupport.h"
#include "ZAssetsManager.h"

namespace {

class AnswerServer {
public:
    AnswerServer() {
        server_.Get(R"(/kpt/(.*)/version\.txt)",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (answers_.empty()) {
                            response.set_content(request.matches[1].str(), "text/plain");
                            return;
                        }
                        response.set_content(answers_.front(), "text/plain");
                        answers_.pop_front();
                    });
        server_.Get(R"(/kpt/(.*)/package\.zip)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("PK", "application/zip");
        });
        port_ = fuzz::serveOnLoopback(server_);
    }

    int port() const { return port_; }

    void setAnswers(std::deque<std::string> answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_ = std::move(answers);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::mutex mutex_;
    std::deque<std::string> answers_;
};

AnswerServer* server() {
    // Never stopped: it serves until the process ends.
    static AnswerServer* instance = new AnswerServer();
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("no_proxy", "127.0.0.1", 1);
    fuzz::resourceFolder();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string local = input.ConsumeRandomLengthString(64);
    std::deque<std::string> answers;
    while (input.remaining_bytes() > 0 && answers.size() < 16) {
        answers.push_back(input.ConsumeRandomLengthString(64));
    }
    const size_t answerCount = answers.size();
    server()->setAnswers(std::move(answers));
    const std::string bundle = fuzz::resourceFolder() + "bundle/";
    fuzz::writeFile(bundle + "version.zelvo", reinterpret_cast<const uint8_t*>(local.data()), local.size());

    const std::string address = "http://127.0.0.1:" + std::to_string(server()->port()) + "/kpt/";
    ZAssetsManager manager(address.c_str(), (fuzz::resourceFolder() + "Documents/tmpdir").c_str());
    manager.setConnectionTimeout(3);
    const bool found = manager.checkUpdate();
    FUZZ_CHECK(found == !manager.getPackageList().empty());
    // Once the answers have run out, a version that the request's path normalises (".." or "%41") takes
    // one more step before its echo ends the chain.
    FUZZ_CHECK(manager.getPackageList().size() <= answerCount + 1);
    for (const ZAssetsManager::PackageInfo& package : manager.getPackageList()) {
        const std::string& url = package.first;
        FUZZ_CHECK(url.compare(0, address.size(), address) == 0);
        FUZZ_CHECK(url.size() > address.size() + 12 && url.compare(url.size() - 12, 12, "/package.zip") == 0);
        FUZZ_CHECK(package.second == 2);
    }
    return 0;
}
