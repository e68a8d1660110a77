#include "CCDirector.h"

#include <cstdlib>

#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCAutoreleasePool.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCApplication.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace cocos2d {

namespace {
const float kMaxDeltaTime = 0.2f;
const float kDefaultDeltaTime = 1.0f / 60;
}  // namespace

CCDirector* CCDirector::sharedDirector() {
    // Never destroyed: exit(0) runs static destructors while engine threads may still run.
    static CCDirector* director = new CCDirector();
    return director;
}

CCDirector::CCDirector() {
    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pTouchDispatcher = new CCTouchDispatcher();
}

CCDirector::~CCDirector() {}

void CCDirector::setOpenGLView(CCEGLView* view) { m_pobOpenGLView = view; }

CCSize CCDirector::getWinSize() const {
    return m_pobOpenGLView != nullptr ? m_pobOpenGLView->getFrameSize() : CCSizeZero;
}

void CCDirector::setAnimationInterval(double interval) {
    m_dAnimationInterval = interval;
    if (CCApplication* app = CCApplication::sharedApplication()) app->setAnimationInterval(interval);
}

void CCDirector::startAnimation() {
    m_dLastUpdate = CCRunLoop::sharedRunLoop()->now();
    m_bInvalid = false;
}

void CCDirector::stopAnimation() { m_bInvalid = true; }

void CCDirector::pause() { m_bPaused = true; }

void CCDirector::resume() {
    if (!m_bPaused) return;
    // The time spent paused is not a frame's delta.
    m_dLastUpdate = CCRunLoop::sharedRunLoop()->now();
    m_bPaused = false;
}

void CCDirector::purgeCachedData() { CCTextureCache::sharedTextureCache()->removeUnusedTextures(); }

void CCDirector::runWithScene(CCScene* scene) {
    if (scene == nullptr || m_pRunningScene != nullptr) return;
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(CCScene* scene) {
    if (scene == nullptr) return;
    m_bSendCleanupToScene = false;
    scene->retain();
    m_scenesStack.push_back(scene);
    m_pNextScene = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    if (scene == nullptr) return;
    if (m_scenesStack.empty()) {
        runWithScene(scene);
        return;
    }
    m_bSendCleanupToScene = true;
    scene->retain();
    m_scenesStack.back()->release();
    m_scenesStack.back() = scene;
    m_pNextScene = scene;
}

void CCDirector::popScene() { popToSceneStackLevel(static_cast<int>(m_scenesStack.size()) - 1); }

void CCDirector::popToSceneStackLevel(int level) {
    if (level <= 0) {
        end();
        return;
    }
    if (static_cast<size_t>(level) >= m_scenesStack.size()) return;
    while (m_scenesStack.size() > static_cast<size_t>(level)) {
        CCScene* top = m_scenesStack.back();
        m_scenesStack.pop_back();
        // The running scene keeps its own reference until the switch exits it.
        if (top != m_pRunningScene) {
            if (top->isRunning()) top->onExit();
            top->cleanup();
        }
        top->release();
    }
    m_pNextScene = m_scenesStack.back();
    m_bSendCleanupToScene = true;
}

void CCDirector::end() {
    m_bPurgeDirectorInNextLoop = true;
    exit(0);
}

void CCDirector::calculateDeltaTime() {
    const double now = CCRunLoop::sharedRunLoop()->now();
    double dt = now - m_dLastUpdate;
    if (dt < 0) dt = 0;
    m_fDeltaTime = dt > kMaxDeltaTime ? kDefaultDeltaTime : static_cast<float>(dt);
    m_dLastUpdate = now;
}

void CCDirector::setNextScene() {
    CCScene* previous = m_pRunningScene;
    m_pRunningScene = m_pNextScene;
    m_pNextScene = nullptr;
    m_pRunningScene->retain();
    if (previous != nullptr) {
        previous->onExit();
        if (m_bSendCleanupToScene) previous->cleanup();
        // Its layers' destructors run here when the stack no longer holds it.
        previous->release();
    }
    m_pRunningScene->onEnter();
}

void CCDirector::drawScene() {
    calculateDeltaTime();
    if (!m_bPaused) m_pScheduler->update(m_fDeltaTime);
    if (m_pNextScene != nullptr) setNextScene();
    if (m_pRunningScene != nullptr) m_pRunningScene->visit();
    if (m_pobOpenGLView != nullptr) m_pobOpenGLView->swapBuffers();
    ++m_uTotalFrames;
}

void CCDirector::purgeDirector() {
    stopAnimation();
    if (m_pRunningScene != nullptr) {
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
        m_pRunningScene = nullptr;
    }
    m_pNextScene = nullptr;
    for (CCScene* scene : m_scenesStack) scene->release();
    m_scenesStack.clear();
    m_bPurgeDirectorInNextLoop = false;
}

void CCDirector::mainLoop() {
    if (m_bPurgeDirectorInNextLoop) {
        purgeDirector();
        return;
    }
    if (m_bInvalid) return;
    drawScene();
    CCAutoreleasePool::sharedPool()->drain();
    if (m_afterFrame)
        m_afterFrame();
}

}  // namespace cocos2d
