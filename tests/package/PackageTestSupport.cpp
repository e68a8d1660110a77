#include "PackageTestSupport.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CCDirector.h"
#include "ScriptTestSupport.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "script/ScriptApi.h"

namespace fs = std::filesystem;

namespace package_test {

PackageServer::PackageServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        requests_.push_back(req.target);
        const auto failing = failThenHold_.find(req.path);
        if (failing != failThenHold_.end() && failing->second++ == 0) {
            // Announces more than it sends: the client sees the connection close early.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (failing != failThenHold_.end())
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return isReleased_; });
        const auto body = bodies_.find(req.path);
        if (body == bodies_.end()) {
            res.status = 404;
            res.set_content("<html><body>404 Not Found</body></html>", "text/html");
            return;
        }
        res.set_content(body->second, "application/octet-stream");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PackageServer::~PackageServer() {
    release();
    server_->stop();
    thread_.join();
}

std::string PackageServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void PackageServer::serve(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = body;
}

void PackageServer::failOnceThenHold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    failThenHold_[path] = 0;
}

void PackageServer::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
}

std::vector<std::string> PackageServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string gzipText(const std::string& text, size_t size) {
    z_stream z = {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string deflated(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&deflated[0]);
    z.avail_out = static_cast<uInt>(deflated.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    deflated.resize(z.total_out);
    deflateEnd(&z);

    const size_t plain = 10 + deflated.size() + 8;
    EXPECT_TRUE(size == 0 || size == plain || size > plain) << "member of " << plain << " bytes";
    const bool padded = size > plain;
    std::string member =
        std::string("\x1f\x8b\x08", 3) + (padded ? '\x08' : '\0') + std::string(5, '\0') + '\x03';
    if (padded)
        member += std::string(size - plain - 1, 'n') + '\0';
    member += deflated;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    for (uLong value : {crc, static_cast<uLong>(text.size())}) {
        for (int i = 0; i < 4; ++i)
            member += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return member;
}

namespace {

// The game script's side of the package callbacks; evil() shows a text that ran as script.
const char kCallbacks[] =
    "var packageLog = [];"
    "function show(text) { return text === null ? 'null' : text; }"
    "function ZPackageLoaderManagerGotFile(name, text) {"
    "  packageLog.push('got:' + show(name) + ':' + show(text));"
    "}"
    "function ZPackageLoaderManagerZipFinished(name) { packageLog.push('zip:' + name); }"
    "function ZPackageLoaderManagerResetLoaderByKey(name) { packageLog.push('reset:' + name); }"
    "function ZPackageLoaderManagerClearErrorByKey(name) { packageLog.push('error:' + name); }"
    "function evil() { packageLog.push('EVIL'); }";

}  // namespace

void PackageTest::SetUp() {
    setenv("no_proxy", "127.0.0.1", 1);
    useCallback(jsb_register_socket);
    ASSERT_NO_FATAL_FAILURE(resetScripts());
    frames_ = std::make_unique<DirectorFrames>();
    cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());

    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    bundle_ = testFolder() + "/bundle/";
    tmpdir_ = files->getWritablePath() + "tmpdir/";
    loader_ = ZPackageLoader::getInstance();
    // The loader makes its folder once; what an earlier test of this process left goes.
    for (const auto& e : fs::directory_iterator(tmpdir_))
        fs::remove_all(e.path());
    files->setSearchPaths({tmpdir_});
}

void PackageTest::resetScripts() {
    testCore()->reset();
    ASSERT_NE(evalToString(kCallbacks), "<failed>");
}

void PackageTest::TearDown() {
    server_.release();
    frames_.reset();
}

std::string PackageTest::log() {
    return evalToString("packageLog.join('|')");
}

void PackageTest::clearLog() {
    evalToString("packageLog = []");
}

std::string PackageTest::logAfter(size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::stoul(evalToString("packageLog.length")) < count && std::chrono::steady_clock::now() < end) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return log();
}

void PackageTest::writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string PackageTest::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> PackageTest::tmpdirTree() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(tmpdir_))
        out.push_back(fs::relative(e.path(), tmpdir_).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace package_test
