/*
 * Holds the single application object and drives frames. run lets the delegate finish launching,
 * then adds a run-loop timer that calls the director's main loop at the director's animation
 * interval. The timer handle is kept so the interval can change and the timer can be removed on
 * destruction.
 */
#include "platform/CCApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "platform/CCRunLoop.h"

namespace cocos2d {

// Constant-initialised: the delegate is built during static initialisation.
CCApplication* CCApplication::sm_pSharedApplication = nullptr;

CCApplication::CCApplication() {
    // A second instance aborts the process rather than replacing the shared pointer.
    if (sm_pSharedApplication != nullptr) {
        fprintf(stderr, "CCApplication: a second application object was created; there can be only one\n");
        abort();
    }
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication() {
    if (m_frameTimer != 0) CCRunLoop::sharedRunLoop()->removeTimer(m_frameTimer);
    sm_pSharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() { return sm_pSharedApplication; }

void CCApplication::setAnimationInterval(double interval) {
    // Before run starts the timer, this changes nothing; the timer then starts with the director's
    // interval.
    if (m_frameTimer != 0) CCRunLoop::sharedRunLoop()->setTimerInterval(m_frameTimer, interval);
}

ccLanguageType CCApplication::getCurrentLanguage() {
    const char* lang = getenv("LANG");
    // Example: LANG=zh_CN.UTF-8 gives Chinese; if LANG is unset or has any other value, the result
    // is English.
    return lang != nullptr && strncmp(lang, "zh", 2) == 0 ? kLanguageChinese : kLanguageEnglish;
}

// The shell is an iPhone application; the scripts expect to be told so.
TargetPlatform CCApplication::getTargetPlatform() { return kTargetIphone; }

int CCApplication::run() {
    if (!applicationDidFinishLaunching()) return 0;
    // A second call to run adds no second timer.
    if (m_frameTimer == 0) {
        CCDirector* director = CCDirector::sharedDirector();
        m_frameTimer = CCRunLoop::sharedRunLoop()->addTimer(director->getAnimationInterval(),
                                                            [director] { director->mainLoop(); });
    }
    return 0;
}

}  // namespace cocos2d
