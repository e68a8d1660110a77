#include "jsb_cocos2dx_extension.h"

void register_all_cocos2dx_extension(JSContext*, JS::HandleObject) {}

void register_all_cocos2dx_extension_manual(JSContext*, JS::HandleObject) {}
