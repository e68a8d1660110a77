/*
 * Drives the director frame by frame for tests. The constructor moves the shared run loop to its
 * fast clock and gives the director the view and a 1/60 s interval. frame advances the clock, then
 * runs one main loop, and frames repeats it. The destructor purges the director, drains the
 * autorelease pool and brings back the real clock.
 */
#include "DirectorFrames.h"

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"

using namespace cocos2d;

DirectorFrames::DirectorFrames() {
    CCRunLoop::sharedRunLoop()->setClockMode(CCRunLoop::kClockFast);
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setAnimationInterval(1.0 / 60);
}

DirectorFrames::~DirectorFrames() {
    CCDirector::sharedDirector()->purgeDirector();
    CCAutoreleasePool::sharedPool()->drain();
    CCRunLoop::sharedRunLoop()->setClockMode(CCRunLoop::kClockReal);
}

void DirectorFrames::frame(double seconds) {
    // The clock moves before mainLoop, so that frame sees the time as already passed.
    CCRunLoop::sharedRunLoop()->advanceClock(seconds);
    CCDirector::sharedDirector()->mainLoop();
}

void DirectorFrames::frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) frame(seconds);
}
