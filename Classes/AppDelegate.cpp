#include "AppDelegate.h"

#include "CCDirector.h"
#include "ScriptingCore.h"
#include "UpdateLayer.h"
#include "audio/SimpleAudioEngine.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCEGLView.h"
#include "script/ScriptRegistrations.h"

using namespace cocos2d;
using CocosDenshion::SimpleAudioEngine;

bool AppDelegate::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // The core's constructor has put registerDefaultClasses first; addScriptRegistrations appends the
    // engine's bindings and, last, the system's own script API.
    ScriptingCore* core = ScriptingCore::getInstance();
    addScriptRegistrations(core);
    core->start();

    CCScene* scene = CCScene::create();
    extension::UpdateLayer* layer = new extension::UpdateLayer();
    scene->addChild(layer);
    layer->release();
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
    SimpleAudioEngine::sharedEngine()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
    SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
    SimpleAudioEngine::sharedEngine()->resumeAllEffects();
}
