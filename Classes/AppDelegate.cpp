#include "AppDelegate.h"

#include "CCDirector.h"
#include "ScriptingCore.h"
#include "UpdateLayer.h"
#include "audio/SimpleAudioEngine.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCEGLView.h"
#include "script/ScriptRegistrations.h"
#include "script/jsb_util.h"

using namespace cocos2d;
using CocosDenshion::SimpleAudioEngine;

bool AppDelegate::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    ScriptingCore* core = ScriptingCore::getInstance();
    registerScripts(core);
    core->start();

    director->runWithScene(extension::UpdateLayer::scene());
    return true;
}

void AppDelegate::registerScripts(ScriptingCore* core) {
    // The core's constructor has put registerDefaultClasses first.
    addScriptRegistrations(core);
    // The script API lies below the application, so it gets these handed down rather than calling up.
    jsb_util_set_application({extension::UpdateLayer::runGameScript, [] {
                                  CCDirector::sharedDirector()->replaceScene(extension::UpdateLayer::scene());
                              }});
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
