#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class ViewTimerTest : public testsupport::EnvironmentTest {
protected:
    // Jumps the clock without running anything, then counts the calls that were due by then.
    std::size_t callsDueWithin(double seconds) {
        RunLoop& loop = environment_.loop();
        auto& clock = static_cast<ManualClock&>(loop.clock());
        clock.setNow(clock.now() + seconds);
        return loop.runUntilIdle();
    }
};

struct Case {
    std::string name;
    // Makes the view and starts what runs on its timer.
    std::function<std::shared_ptr<View>()> start;
};

std::shared_ptr<ScrollView> column() {
    auto view = View::make<ScrollView>(Rect(0, 0, 100, 400));
    view->setContentSize(Size{100, 800});
    return view;
}

const std::vector<Case> kCases = {
    {"loading indicator, animating",
     [] {
         auto indicator = View::make<LoadingIndicator>(Rect(0, 0, 55, 20));
         indicator->startAnimating();
         return std::shared_ptr<View>(indicator);
     }},
    {"scroll view, animated scroll",
     [] {
         auto view = column();
         view->setContentOffset(Point{0, 300}, true);
         return std::shared_ptr<View>(view);
     }},
    {"scroll view, flashed indicators",
     [] {
         auto view = column();
         view->flashScrollIndicators();
         return std::shared_ptr<View>(view);
     }},
};

}  // namespace

// A view's timers are its own: while it lives they run; once it is dropped it is not kept alive
// and nothing of it is left on the loop, not even a call that would find it gone.
TEST_F(ViewTimerTest, AViewDroppedWithATimerPendingLeavesNoCallOnTheLoop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<View> kept = c.start();
        EXPECT_GT(callsDueWithin(2), 0u) << "the case starts no timer";
        kept.reset();

        std::shared_ptr<View> view = c.start();
        std::weak_ptr<View> gone = view;
        view.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(callsDueWithin(2), 0u);
    }
}
