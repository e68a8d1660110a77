#include "FuzzSupport.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/CCFileUtils.h"
#include "platform/linux/CCFileUtilsIOS.h"

namespace fuzz {

namespace {

std::string makeFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "zelvo-fuzz-XXXXXX").string();
    if (!mkdtemp(&folder[0])) {
        perror("mkdtemp");
        abort();
    }
    folder += "/";
    std::filesystem::create_directories(folder + "bundle");
    auto* utils = dynamic_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
    utils->setBundleRoot(folder + "bundle/");
    utils->setDocumentsPath(folder + "Documents");
    utils->setSearchPaths({});
    return folder;
}

}  // namespace

const std::string& resourceFolder() {
    static const std::string folder = makeFolder();
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        perror(path.c_str());
        abort();
    }
}

bool inflateWholeMember(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* text) {
    z_stream s{};
    if (inflateInit2(&s, 15 + 16) != Z_OK) {
        return false;
    }
    text->assign(limit + 1, 0);
    s.next_in = const_cast<uint8_t*>(data);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = text->data();
    s.avail_out = static_cast<uInt>(text->size());
    const int rc = inflate(&s, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && s.avail_in == 0 && s.total_out <= limit;
    text->resize(s.total_out);
    inflateEnd(&s);
    return whole;
}

int serveOnLoopback(httplib::Server& server) {
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread([&server] { server.listen_after_bind(); }).detach();
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port;
}

}  // namespace fuzz
