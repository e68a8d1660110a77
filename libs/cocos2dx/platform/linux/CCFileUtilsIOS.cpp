#include "platform/linux/CCFileUtilsIOS.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "support/file_calls/UnpackJournalName.h"

namespace cocos2d {

namespace {

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// Ends with "/"; a relative folder is taken from the current working directory.
std::string absoluteFolder(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return withTrailingSlash(path);
    }
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return withTrailingSlash(withTrailingSlash(ec ? "/" : cwd.string()) + path);
}

std::string defaultDocumentsPath() {
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/Documents";
}

bool existsOnDisk(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An absolute path is asked of the file system, any other of the bundle alone.
bool existsInBundleOrOnDisk(const std::string& bundleRoot, const std::string& path) {
    return existsOnDisk(path[0] == '/' ? path : bundleRoot + path);
}

}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
    static CCFileUtils* const instance = new CCFileUtilsIOS();
    return instance;
}

CCFileUtilsIOS::CCFileUtilsIOS() {
    setBundleRoot(std::string());
    // Not made here: only the folder set for use is.
    m_strWritablePath = absoluteFolder(defaultDocumentsPath());
}

void CCFileUtilsIOS::setBundleRoot(const std::string& path) {
    m_strDefaultResRootPath = absoluteFolder(path);
}

void CCFileUtilsIOS::setDocumentsPath(const std::string& path) {
    m_strWritablePath = absoluteFolder(path);
    std::error_code ec;
    std::filesystem::create_directories(m_strWritablePath, ec);
    if (ec) {
        CCLog("CCFileUtils: cannot create %s: %s", m_strWritablePath.c_str(), ec.message().c_str());
    }
}

bool CCFileUtilsIOS::isFileExist(const std::string& path) {
    if (path.empty() || isInUnpackJournal(path)) {
        return false;
    }
    if (existsInBundleOrOnDisk(m_strDefaultResRootPath, path)) {
        return true;
    }
    // An image shipped only scrambled still counts as present under its plain name.
    return CCImage::canBeScrambled(path) &&
           existsInBundleOrOnDisk(m_strDefaultResRootPath, CCImage::scrambledFileName(path));
}

}  // namespace cocos2d
