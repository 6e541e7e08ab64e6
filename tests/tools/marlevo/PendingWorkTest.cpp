// What keeps the app busy before a command: requests, animations, delayed calls soon due and the
// start-up, but never a repeating timer.

#include "tools/marlevo/PendingWork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimit.h"

namespace marlevo::console {
namespace {

using Pending = std::vector<std::string>;

// Every test reads the pending list through this one settings_, so a test that sets a hook on it
// (as starting below) changes what pending() reports.
class PendingWorkTest : public testsupport::EnvironmentTest {
protected:
    // The tests expect a fixed order in the list: animations before timers, and timers before the
    // start-up.
    Pending pending() const { return PendingWork::of(settings_); }
    platform::RunLoop& loop() { return environment_.loop(); }

    ConsoleSettings settings_;
};

TEST_F(PendingWorkTest, RepeatingTimersAndLaterCallsLeaveTheAppIdle) {
    EXPECT_EQ(pending(), Pending{});
    platform::Timer tick = loop().every(0.5, [] {});
    platform::Timer later = loop().after(2.6, [] {});
    EXPECT_EQ(pending(), Pending{});
    // The repeating timer never shows. The call made for 2.6 s is not listed at first, but after
    // 0.1 s it is due in 2.5 s and appears.
    loop().advance(0.1);
    EXPECT_EQ(pending(), Pending{"a timer due in 2.5 s"});
    // Cancelling the call takes it off the list at once, with no time advanced.
    later.cancel();
    EXPECT_EQ(pending(), Pending{});
}

TEST_F(PendingWorkTest, AnAnimationCountsUntilItsCompletion) {
    auto view = platform::View::make(platform::Rect(0, 0, 10, 10));
    // The animation is listed together with a 0.3 s timer of its own, and advancing the
    // environment by the full 0.3 s ends both.
    platform::Animation::animate(0.3, [&] { view->setAlpha(0.5); });
    EXPECT_EQ(pending(), (Pending{"1 animation running", "a timer due in 0.3 s"}));
    environment_.advance(0.3);
    EXPECT_EQ(pending(), Pending{});
}

TEST_F(PendingWorkTest, AScrollViewMovingOnItsOwnCountsUntilItStops) {
    auto list = platform::View::make<platform::ScrollView>(platform::Rect(0, 0, 100, 100));
    list->setContentSize(platform::Size{100, 1000});
    // The true argument makes the scroll animated, so the view moves on its own and counts until a
    // second has let it stop.
    list->setContentOffset(platform::Point{0, 300}, true);
    EXPECT_EQ(pending(), Pending{"1 scroll view moving"});
    environment_.advance(1);
    EXPECT_EQ(pending(), Pending{});
}

TEST_F(PendingWorkTest, ARequestCountsUntilItIsAnswered) {
    testsupport::FixtureServer server;
    // Held replies keep both requests in flight. The second request counts even though it has no
    // callbacks.
    server.holdReplies();
    auto manager = platform::HttpRequestManager::create(server.url("app"));
    bool answered = false;
    manager->POST(
        "one", {}, [&](const auto&, const auto&) { answered = true; },
        [&](const auto&, const auto&) { answered = true; });
    manager->POST("two", {}, nullptr, nullptr);
    EXPECT_EQ(pending(), Pending{"2 requests in flight"});
    EXPECT_EQ(PendingWork::described(pending()), "2 requests in flight");
    server.releaseReplies();
    // Runs the loop until the list is empty, bounded by kWaitLimit, rather than stepping simulated
    // time.
    ASSERT_TRUE(loop().runUntil([&] { return pending().empty(); }, testsupport::kWaitLimit));
    EXPECT_TRUE(answered);
}

TEST_F(PendingWorkTest, TheWorkStaysTheSameAsTimeGoesByUntilSomeOfItEndsOrMoreStarts) {
    auto view = platform::View::make(platform::Rect(0, 0, 10, 10));
    platform::Timer leave = loop().after(0.3, [] {});
    platform::Animation::animate(0.5, [&] { view->setAlpha(0); });
    const PendingWork::Moment first = PendingWork::now(settings_);
    ASSERT_FALSE(first.idle());

    struct Step {
        const char* what;
        std::function<void()> act;
        bool same;
    };
    platform::Timer later;
    // Clock trace: at 0.1 s a call due 2 s later is made, and the work stays the same. At 0.3 s
    // the 0.3 s call fires, 0.4 s passes unchanged, and at 0.5 s the animation ends.
    const std::vector<Step> steps = {
        {"time goes by", [&] { loop().advance(0.1); }, true},
        {"a delayed call due later is made", [&] { later = loop().after(2, [] {}); }, true},
        {"the first delayed call runs", [&] { loop().advance(0.2); }, false},
        {"time goes by again", [&] { loop().advance(0.1); }, true},
        {"the animation ends", [&] { loop().advance(0.1); }, false},
        {"a delayed call due sooner is made", [&] { loop().after(0.5, [] {}); }, false},
    };
    // Each step is compared with the moment just before it, not with first, so only what that step
    // did decides sameness.
    PendingWork::Moment before = first;
    for (const Step& step : steps) {
        step.act();
        const PendingWork::Moment after = PendingWork::now(settings_);
        EXPECT_EQ(after.sameWorkAs(before), step.same) << step.what;
        before = after;
    }
}

TEST_F(PendingWorkTest, TheAppIsStartingWhileTheSettingsSaySo) {
    bool starting = true;
    // The flag is read each time the list is built, so flipping it changes the very next list.
    settings_.starting = [&] { return starting; };
    loop().after(1, [] {});
    EXPECT_EQ(pending(), (Pending{"a timer due in 1.0 s", "the app is starting"}));
    // described joins the entries with ", " in list order.
    EXPECT_EQ(PendingWork::described(pending()), "a timer due in 1.0 s, the app is starting");
    starting = false;
    EXPECT_EQ(pending(), Pending{"a timer due in 1.0 s"});
}

}  // namespace
}  // namespace marlevo::console
