#include "support/file_calls/RelativePath.h"

namespace cocos2d {

bool staysInside(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace cocos2d
