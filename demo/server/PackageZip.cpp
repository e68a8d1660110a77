#include "PackageZip.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool addEntry(zipFile zip, const std::string& name, const std::string& bytes, int method) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            method == 0 ? 0 : Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return false;
    const bool written = bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), bytes.size()) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// Bytes from a fixed-seed generator: the same package on every start, and nothing for deflate to find.
std::string padding(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

}  // namespace

bool zipFolder(const std::string& folder, size_t paddingBytes, std::string* archive, std::string* error) {
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (it->is_regular_file())
            names.push_back(fs::relative(it->path(), folder).generic_string());
    }
    if (failure) {
        *error = "cannot list " + folder + ": " + failure.message();
        return false;
    }
    std::sort(names.begin(), names.end());

    char path[] = "/tmp/zelvo-demo-package-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        *error = "cannot make a temporary file";
        return false;
    }
    close(fd);
    bool ok = true;
    zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        ok = false;
        *error = "cannot write a zip archive";
    }
    for (size_t i = 0; ok && i < names.size(); ++i) {
        std::ifstream in(folder + "/" + names[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ok = in.good() || in.eof();
        if (ok)
            ok = addEntry(zip, names[i], bytes.str(), Z_DEFLATED);
        if (!ok)
            *error = "cannot pack " + folder + "/" + names[i];
    }
    if (ok && paddingBytes > 0 && !addEntry(zip, "res/demo-padding.bin", padding(paddingBytes), 0)) {
        ok = false;
        *error = "cannot pack the padding of " + folder;
    }
    if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK && ok) {
        ok = false;
        *error = "cannot finish the zip archive of " + folder;
    }
    if (ok) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        *archive = bytes.str();
    }
    unlink(path);
    return ok;
}
