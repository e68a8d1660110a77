#include "network/HttpRequest.h"

namespace cocos2d {
namespace extension {

CCHttpRequest::~CCHttpRequest() {
    if (_target) {
        _target->release();
    }
}

void CCHttpRequest::setResponseCallback(CCObject* target, SEL_CallFuncND selector) {
    if (target) {
        target->retain();
    }
    if (_target) {
        _target->release();
    }
    _target = target;
    _selector = selector;
}

}  // namespace extension
}  // namespace cocos2d
