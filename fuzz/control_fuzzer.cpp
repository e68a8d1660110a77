// The Linux host's control-line parser on any line: the words it finds are the line's own, in order, and
// the rest after the command name holds exactly the same words.
#include <cctype>
#include <string>
#include <vector>

#include "ControlInput.h"
#include "FuzzSupport.h"

namespace {

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const ControlInput::Line parsed = ControlInput::parse(line);
    const std::vector<std::string> words = split(line);
    if (words.empty()) {
        FUZZ_CHECK(parsed.name.empty() && parsed.args.empty() && parsed.rest.empty());
        return 0;
    }
    FUZZ_CHECK(parsed.name == words[0]);
    FUZZ_CHECK(parsed.args == std::vector<std::string>(words.begin() + 1, words.end()));
    FUZZ_CHECK(line.size() >= parsed.rest.size() &&
               line.compare(line.size() - parsed.rest.size(), parsed.rest.size(), parsed.rest) == 0);
    FUZZ_CHECK(split(parsed.rest) == parsed.args);
    return 0;
}
