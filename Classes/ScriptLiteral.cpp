#include "ScriptLiteral.h"

#include <cstdio>

namespace {

void appendHexEscape(std::string& out, unsigned char byte) {
    char escape[5];
    snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

// U+2028 and U+2029 end a line inside a literal when the text is decoded as UTF-8.
bool isLineSeparatorAt(const std::string& text, size_t i) {
    return text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
           (text[i + 2] == '\xA8' || text[i + 2] == '\xA9');
}

}  // namespace

std::string escapeForScriptString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' || byte == '\'') {
            out += '\\';
            out += text[i];
        } else if (byte < 0x20) {
            appendHexEscape(out, byte);
        } else if (isLineSeparatorAt(text, i)) {
            for (size_t k = 0; k < 3; ++k)
                appendHexEscape(out, static_cast<unsigned char>(text[i + k]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
