#include "NSBundle.h"

#include <sys/stat.h>

NSBundle* NSBundle::mainBundle() {
    static NSBundle bundle;
    return &bundle;
}

NSBundle::NSBundle() : m_identifier("com.zelvo.game"), m_info{{"CFBundleVersion", "1.0"}} {}

std::string NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = m_info.find(key);
    return it == m_info.end() ? std::string() : it->second;
}

namespace {

// Relative, and without a ".." part that could climb out of the bundle.
bool staysInside(const std::string& file) {
    if (file.empty() || file[0] == '/')
        return false;
    for (size_t start = 0; start <= file.size();) {
        size_t end = file.find('/', start);
        if (end == std::string::npos)
            end = file.size();
        if (file.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    const std::string file = type.empty() ? name : name + "." + type;
    if (!staysInside(file))
        return "";
    const std::string path = m_path + "/" + file;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : "";
}
