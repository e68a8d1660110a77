#include "NSBundle.h"

NSBundle* NSBundle::mainBundle() {
    static NSBundle bundle;
    return &bundle;
}

NSBundle::NSBundle() : m_identifier("com.zelvo.game"), m_info{{"CFBundleVersion", "1.0"}} {}

std::string NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = m_info.find(key);
    return it == m_info.end() ? std::string() : it->second;
}
