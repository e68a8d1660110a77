#ifndef ZELVO_SUPPORT_RELATIVE_PATH_H
#define ZELVO_SUPPORT_RELATIVE_PATH_H

#include <string>

namespace cocos2d {

// True for a non-empty relative path none of whose "/"-separated parts is "..": one that cannot climb out
// of the folder it is taken from. Plain names without engine state: safe on any thread.
bool staysInside(const std::string& path);

}  // namespace cocos2d

#endif
