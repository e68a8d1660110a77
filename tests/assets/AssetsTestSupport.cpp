#include "AssetsTestSupport.h"

#include <httplib.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "platform/CCRunLoop.h"
#include "platform/linux/CCFileUtilsIOS.h"

namespace fs = std::filesystem;
using cocos2d::CCAutoreleasePool;
using cocos2d::CCDirector;
using cocos2d::CCFileUtils;
using cocos2d::CCFileUtilsIOS;
using cocos2d::CCRunLoop;
using cocos2d::CCScene;

namespace assets_test {

ResourceServer::ResourceServer() : server_(new httplib::Server()) {
    const struct {
        const char* pattern;
        const char* contentType;
        std::map<std::string, Answer>* answers;
    } routes[] = {{R"(/kpt/([^/]+)/version\.txt)", "text/plain", &versions_},
                  {R"(/kpt/([^/]+)/package\.zip)", "application/zip", &packages_}};
    // Each route answers HEAD requests as well.
    for (const auto& route : routes) {
        std::map<std::string, Answer>* answers = route.answers;
        const char* contentType = route.contentType;
        server_->Get(route.pattern,
                     [this, answers, contentType](const httplib::Request& req, httplib::Response& res) {
                         Answer answer;
                         if (lookUp(*answers, req.method + " " + req.path, req.matches[1], &answer)) {
                             serve(answer, req.method == "HEAD", contentType, res);
                         }
                     });
    }
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that comes before the accept loop runs would not end it.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ResourceServer::~ResourceServer() {
    release();
    server_->stop();
    thread_.join();
}

void ResourceServer::setVersion(const std::string& version, const std::string& answer, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    versions_[version] = Answer{answer, fault};
}

void ResourceServer::setPackage(const std::string& version, const std::string& bytes, Fault fault,
                                size_t announced) {
    std::lock_guard<std::mutex> lock(mutex_);
    packages_[version] = Answer{bytes, fault, announced};
}

std::vector<std::string> ResourceServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void ResourceServer::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
}

bool ResourceServer::lookUp(const std::map<std::string, Answer>& answers, const std::string& request,
                            const std::string& version, Answer* answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    auto it = answers.find(version);
    if (it == answers.end())
        return false;
    *answer = it->second;
    return true;
}

void ResourceServer::waitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [this] { return isReleased_; });
}

void ResourceServer::serve(const Answer& answer, bool head, const char* contentType, httplib::Response& res) {
    const std::string body = answer.body;
    switch (answer.fault) {
        case Fault::kNone:
            res.set_content(body, contentType);
            break;
        case Fault::kCutShort:
            res.set_content_provider(answer.announced != 0 ? answer.announced : body.size() + 100,
                                     contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < body.size())
                                             sink.write(body.data() + offset, body.size() - offset);
                                         return offset < body.size();
                                     });
            break;
        case Fault::kNoLength:
            res.set_chunked_content_provider(contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body.size())
                    sink.write(body.data() + offset, body.size() - offset);
                if (offset >= body.size())
                    sink.done();
                return true;
            });
            break;
        case Fault::kNotFound:
            res.status = 404;
            res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
            break;
        case Fault::kStall:
            waitForRelease();
            res.set_content(body, contentType);
            break;
        case Fault::kStallHead:
            if (head)
                waitForRelease();
            res.set_content(body, contentType);
            break;
        case Fault::kStallBody:
            res.set_content_provider(body.size(), contentType,
                                     [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             waitForRelease();
                                             return false;
                                         }
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     });
            break;
        case Fault::kHold:
            if (!head)
                waitForRelease();
            res.set_content(body, contentType);
            break;
    }
}

namespace {

// The first half of `data` as raw deflate blocks, followed by a final block of the reserved type.
std::string brokenDeflate(const std::string& data) {
    z_stream z = {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const uInt half = static_cast<uInt>(data.size() / 2);
    std::string out(deflateBound(&z, half) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = half;
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(z.total_out);
    deflateEnd(&z);
    out.push_back('\x07');
    return out;
}

}  // namespace

std::string makeZip(const std::vector<ZipEntry>& entries) {
    std::string path = (fs::temp_directory_path() / "assets-zip-XXXXXX").string();
    const int fd = mkstemp(&path[0]);
    EXPECT_GE(fd, 0);
    close(fd);
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    const uLong madeByUnix = (3 << 8) | 20;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info = {};
        const bool raw = e.kind == ZipEntry::kBrokenDeflate;
        const int method = e.kind == ZipEntry::kSymlink ? 0 : Z_DEFLATED;
        info.external_fa = static_cast<uLong>(e.kind == ZipEntry::kSymlink ? S_IFLNK | 0777 : S_IFREG | 0644)
                           << 16;
        EXPECT_EQ(zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                                       0, madeByUnix, 0),
                  ZIP_OK)
            << e.name;
        const std::string bytes = raw ? brokenDeflate(e.data) : e.data;
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (raw) {
            const uLong crc =
                crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
            zipCloseFileInZipRaw(zip, e.data.size(), crc);
        } else {
            zipCloseFileInZip(zip);
        }
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fs::remove(path);
    return bytes.str();
}

void Recorder::onError(AssetsManager::ErrorCode code) {
    events.push_back("error " + std::to_string(code));
}

void Recorder::onProgress(int percent) {
    events.push_back("progress " + std::to_string(percent));
}

void Recorder::onSuccess() {
    events.push_back("success");
    if (whenSucceeded)
        whenSucceeded();
}

void Recorder::onFileOperation(const char* packageUrl, int operation) {
    events.push_back("file " + std::to_string(operation) + " " + packageUrl);
}

void Recorder::onCheckUpdate(bool found, int totalBytes) {
    events.push_back("check " + std::to_string(found) + " " + std::to_string(totalBytes));
}

std::vector<std::string> Recorder::folded() const {
    std::vector<std::string> out;
    for (const std::string& e : events) {
        const bool progress = e.rfind("progress ", 0) == 0;
        if (progress && !out.empty() && out.back() == "progress")
            continue;
        out.push_back(progress ? "progress" : e);
    }
    return out;
}

std::vector<int> Recorder::percentages() const {
    std::vector<int> out;
    for (const std::string& e : events) {
        if (e.rfind("progress ", 0) == 0)
            out.push_back(std::stoi(e.substr(9)));
    }
    return out;
}

void AssetsTest::SetUp() {
    setenv("no_proxy", "127.0.0.1",
           1);  // the loopback server is reached directly whatever the machine's proxy
    root_ = (fs::temp_directory_path() / "assets-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(&root_[0]), nullptr);
    bundle_ = root_ + "/bundle";
    documents_ = root_ + "/documents/";
    storage_ = documents_ + "tmpdir";
    fs::create_directories(bundle_);
    fs::create_directories(storage_);
    CCFileUtilsIOS* files = static_cast<CCFileUtilsIOS*>(CCFileUtils::sharedFileUtils());
    files->setBundleRoot(bundle_);
    files->setDocumentsPath(documents_);
    files->setSearchPaths({});
    frames_ = std::make_unique<DirectorFrames>();
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
}

void AssetsTest::TearDown() {
    frames_.reset();
    fs::remove_all(root_);
}

void AssetsTest::writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string AssetsTest::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void AssetsTest::frame() { frames_->frame(); }

void AssetsTest::finishWorker(const TestManager& manager) {
    while (manager.working()) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frame();
}

}  // namespace assets_test
