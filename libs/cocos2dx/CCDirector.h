#ifndef CC_DIRECTOR_H
#define CC_DIRECTOR_H

#include <functional>
#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace cocos2d {

class CCActionManager;
class CCEGLView;
class CCKeypadDispatcher;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

// Owns the scene stack and runs one frame per call of mainLoop: delta time, scheduler tick (unless
// paused), pending scene switch, draw, swap, autorelease-pool drain. Main thread only.
class CCDirector : public CCObject {
public:
    static CCDirector* sharedDirector();

    void setOpenGLView(CCEGLView* view);
    CCEGLView* getOpenGLView() { return m_pobOpenGLView; }
    CCSize getWinSize() const;

    void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }
    bool isDisplayStats() const { return m_bDisplayStats; }

    double getAnimationInterval() const { return m_dAnimationInterval; }
    void setAnimationInterval(double interval);
    // Frames run on the run loop's frame timer only between startAnimation and stopAnimation.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return !m_bInvalid; }

    // Paused: frames still draw, the scheduler does not tick.
    void pause();
    void resume();
    bool isPaused() const { return m_bPaused; }

    // Drops what the engine's caches hold that nothing else uses.
    void purgeCachedData();

    void runWithScene(CCScene* scene);
    void pushScene(CCScene* scene);
    // Takes effect at the next frame's scene switch; the old scene is then exited, cleaned up, released.
    void replaceScene(CCScene* scene);
    // Popping the last scene ends the director.
    void popScene();
    void popToSceneStackLevel(int level);
    // Ends the process: sets the purge flag, then exit(0).
    void end();
    // Stops the animation and lets every scene go; the main loop does it when the purge flag is set.
    void purgeDirector();

    CCScene* getRunningScene() { return m_pRunningScene; }
    CCScene* getNextScene() { return m_pNextScene; }
    unsigned int getSceneCount() const { return static_cast<unsigned int>(m_scenesStack.size()); }

    CCScheduler* getScheduler() { return m_pScheduler; }
    CCActionManager* getActionManager() { return m_pActionManager; }
    CCKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
    CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }

    // One frame.
    void mainLoop();
    // Called after every frame drawn, paused or not; null for none.
    void setAfterFrame(std::function<void()> afterFrame) { m_afterFrame = std::move(afterFrame); }
    float getDeltaTime() const { return m_fDeltaTime; }
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    bool isPurgeScheduled() const { return m_bPurgeDirectorInNextLoop; }

private:
    CCDirector();
    ~CCDirector() override;

    void calculateDeltaTime();
    void setNextScene();
    void drawScene();

    CCEGLView* m_pobOpenGLView = nullptr;
    CCScheduler* m_pScheduler = nullptr;
    CCActionManager* m_pActionManager = nullptr;
    CCKeypadDispatcher* m_pKeypadDispatcher = nullptr;
    CCTouchDispatcher* m_pTouchDispatcher = nullptr;

    std::vector<CCScene*> m_scenesStack;  // each entry holds a reference
    CCScene* m_pRunningScene = nullptr;   // holds a reference
    CCScene* m_pNextScene = nullptr;
    bool m_bSendCleanupToScene = false;

    double m_dAnimationInterval = 1.0 / 60;
    bool m_bInvalid = true;
    bool m_bPaused = false;
    bool m_bDisplayStats = false;
    bool m_bPurgeDirectorInNextLoop = false;
    double m_dLastUpdate = 0;
    float m_fDeltaTime = 0;
    unsigned int m_uTotalFrames = 0;
    std::function<void()> m_afterFrame;
};

}  // namespace cocos2d

#endif
