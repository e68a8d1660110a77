#include "NSURL.h"

NSURL NSURL::URLWithString(const std::string& text) {
    return NSURL(text);
}

NSURL NSURL::fileURLWithPath(const std::string& path) {
    return NSURL("file://" + path);
}

std::string NSURL::lastPathComponent() const {
    const std::string path = m_text.substr(0, m_text.find_first_of("?#"));
    return path.substr(path.find_last_of('/') + 1);
}

std::string NSURLPercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}
