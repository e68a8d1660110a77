#ifndef ZELVO_PLATFORM_NSURL_H
#define ZELVO_PLATFORM_NSURL_H

#include <string>

// An address, kept as the text it was made from. Nothing is fetched through it.
class NSURL {
public:
    NSURL() = default;
    static NSURL URLWithString(const std::string& text);
    // "file://" and the path.
    static NSURL fileURLWithPath(const std::string& path);

    const std::string& absoluteString() const { return m_text; }
    bool isFileURL() const { return m_text.compare(0, 7, "file://") == 0; }
    // The text after the last "/" of the address, without query or fragment.
    std::string lastPathComponent() const;

private:
    explicit NSURL(std::string text) : m_text(std::move(text)) {}

    std::string m_text;
};

// A request for an address: what a web view loads.
struct NSURLRequest {
    NSURL URL;
    static NSURLRequest requestWithURL(const NSURL& url) { return NSURLRequest{url}; }
};

// The text with every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") written as
// "%" and two uppercase hexadecimal digits, for a query value.
std::string NSURLPercentEncode(const std::string& text);

#endif
