#include "NSBundle.h"

#include <sys/stat.h>

#include "support/file_calls/RelativePath.h"

NSBundle* NSBundle::mainBundle() {
    static NSBundle bundle;
    return &bundle;
}

NSBundle::NSBundle() : m_identifier("com.zelvo.game"), m_info{{"CFBundleVersion", "1.0"}} {}

std::string NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = m_info.find(key);
    return it == m_info.end() ? std::string() : it->second;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    const std::string file = type.empty() ? name : name + "." + type;
    if (!cocos2d::staysInside(file))
        return "";
    const std::string path = m_path + "/" + file;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : "";
}
