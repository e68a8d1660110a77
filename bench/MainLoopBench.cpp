// CPU share of one core taken by an idle main loop at 60 frames a second: a scene of 100 nodes, 10 of
// them running a fade-out/fade-in sequence forever, paced by the real clock.
// Usage: main_loop_bench [seconds]   (default 10)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "CCDirector.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNodeRGBA.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCApplication.h"
#include "platform/CCEGLView.h"
#include "platform/CCRunLoop.h"

using namespace cocos2d;

namespace {

// User plus system CPU time of this process alone, in seconds; the microsecond parts are added
// before dividing, so 1.5 s user and 0.25 s system give 1.75.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BenchApp : public CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        director->setAnimationInterval(1.0 / 60);
        CCScene* scene = CCScene::create();
        // 100 nodes placed along a diagonal, 9 apart in x and 6 in y.
        for (int i = 0; i < 100; ++i) {
            CCNodeRGBA* node = CCNodeRGBA::create();
            node->setPosition(ccp(i * 9, i * 6));
            // Picks i = 0, 10, …, 90, so 10 of the 100 nodes run an action.
            if (i % 10 == 0) {
                // Fade out for 1 s, then in for 1 s, repeated forever, so the action never ends
                // and is stepped on every frame.
                node->runAction(CCRepeatForever::create(
                    CCSequence::create(CCFadeOut::create(1.0f), CCFadeIn::create(1.0f), nullptr)));
            }
            scene->addChild(node);
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the run lasts 10 s.
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    BenchApp app;
    app.run();
    CCRunLoop* loop = CCRunLoop::sharedRunLoop();
    CCDirector* director = CCDirector::sharedDirector();
    // The counts start after run(), so launching and building the scene stay out of the window.
    const unsigned int firstFrame = director->getTotalFrames();
    const double wallStart = loop->now();
    const double cpuStart = cpuSeconds();
    // The predicate never holds, so only `seconds` ends the loop.
    loop->runUntil([] { return false; }, seconds);
    const double wall = loop->now() - wallStart;
    const double cpu = cpuSeconds() - cpuStart;
    const unsigned int frames = director->getTotalFrames() - firstFrame;
    // Share of one core is cpu over wall: 0.3 s of CPU in 10 s prints 3.00%.
    printf("idle main loop: %u frames in %.2f s (%.1f fps), CPU %.3f s = %.2f%% of one core\n", frames, wall,
           frames / wall, cpu, 100.0 * cpu / wall);
    return 0;
}
