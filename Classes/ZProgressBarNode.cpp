#include "ZProgressBarNode.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "UpdateImages.h"
#include "actions/CCActionInterval.h"
#include "sprite_nodes/CCSprite.h"

using namespace cocos2d;
using cocos2d::extension::CCScale9Sprite;

namespace {

const float kBarY = 21;

// A sprite at the frame's left-hand side, vertically centred, blinking; null when its image is missing.
CCSprite* blinkingStrip(const char* file, float x, CCNode* frame) {
    CCSprite* sprite = CCSprite::create(file);
    if (sprite == nullptr)
        return nullptr;
    sprite->setAnchorPoint(ccp(0, 0.5f));
    sprite->setPosition(ccp(x, kBarY));
    sprite->runAction(CCRepeatForever::create(
        CCSequence::create(CCFadeOut::create(1.0f), CCFadeIn::create(1.0f), nullptr)));
    frame->addChild(sprite);
    return sprite;
}

}  // namespace

ZProgressBarNode* ZProgressBarNode::create(int width, float fraction) {
    ZProgressBarNode* node = new ZProgressBarNode();
    if (!node->init(width, fraction)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ZProgressBarNode::init(int width, float fraction) {
    if (!CCNode::init())
        return false;
    _width = width;

    // Without its image the frame is a bare node of the same size, so that bar and light keep their place.
    CCNode* frame = CCScale9Sprite::create(UpdateImages::kBarFrame, CCRectMake(0, 0, 187, 43),
                                           CCRectMake(20, 20, 147, 3));
    if (frame == nullptr)
        frame = CCNode::create();
    frame->setContentSize(CCSizeMake(width + 27, 43));
    frame->setAnchorPoint(ccp(0.5f, 0.5f));
    frame->setPosition(ccp(0, 0));
    addChild(frame);

    _bar = blinkingStrip(UpdateImages::kBar, 12, frame);
    _light = blinkingStrip(UpdateImages::kBarLight, 0, frame);
    progress(fraction);
    return true;
}

void ZProgressBarNode::progress(float fraction) {
    float f = fraction;
    if (!(f > 0)) {
        f = 0;
    } else if (f > 1) {
        f = 1;
    }
    const float filled = f * _width;
    if (_bar != nullptr)
        _bar->setScaleX(filled);
    if (_light != nullptr)
        _light->setPositionX(filled + 4);
}
