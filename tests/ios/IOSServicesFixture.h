#ifndef ZELVO_TESTS_IOS_IOSSERVICESFIXTURE_H
#define ZELVO_TESTS_IOS_IOSSERVICESFIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RootViewController.h"
#include "UIKit.h"

// The iOS services as the launched shell has them: a landscape OpenGL view (480 x 320 points, as the
// turned window leaves it) as the view of a root controller that has appeared, an empty session, the
// platform log recorded, and the run loop on the real clock.
class IOSServicesFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the run loop until `done` holds (at most 30 seconds of real time).
    static bool runUntil(const std::function<bool()>& done);
    // Runs what waits on the run loop now.
    static void turnRunLoop();
    // The platform log lines so far, without the "NSLog " of the call record.
    static std::vector<std::string> logLines();
    // The platform view that takes a tap at the landscape point, or null for the game.
    std::shared_ptr<UIView> hit(CGFloat x, CGFloat y) const { return glView->hitTestSubviews(CGPoint{x, y}); }

    std::shared_ptr<EAGLView> glView;
    std::shared_ptr<RootViewController> root;
};

#endif
