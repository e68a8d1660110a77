#ifndef ZELVO_JSB_FILE_H
#define ZELVO_JSB_FILE_H

#include <cstdint>

#include <jsapi.h>

#include "jsb_frame.h"

// The natives of the script object file: files read through the search paths (a copy in "tmpdir/" wins
// over the bundle's), and sprites from image files scrambled with the sprite key. A sprite or empty node
// that these make holds one reference for the script, given up by the script's release(); a missing file
// gives an empty node, never null.

// getData(path): the file's text up to its first NUL, decoded as UTF-8; "" for a missing file. A text
// too long for a script string fails the call.
bool JSB_fileGetData(JSContext* cx, uint32_t argc, JS::Value* vp);
// createSprite(path): a sprite of the unscrambled image, its texture cached under the path. Bytes that do
// not decode give a 0 x 0 texture, which stays cached under the path like any other.
bool JSB_fileCreateSprite(JSContext* cx, uint32_t argc, JS::Value* vp);
// createSpriteMd5(name, folder): as createSprite for the avatar file folder + md5(name) + ".avatar" (the
// folder only when exactly two arguments come, put in front as it is), its texture cached under the name.
bool JSB_fileCreateSpriteMd5(JSContext* cx, uint32_t argc, JS::Value* vp);
// spriteWithSpriteFrameName(name): an autoreleased sprite of the sprite-frame cache's frame, else an empty
// node.
bool JSB_fileSpriteWithSpriteFrameName(JSContext* cx, uint32_t argc, JS::Value* vp);

// The four functions of file, in definition order.
JSBFunctionList jsb_file_functions();

#endif
