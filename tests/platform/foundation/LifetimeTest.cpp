/*
 * Checks how RunLoop timers and bindWeak callbacks relate to object lifetime, with a ManualClock
 * so that only advance() makes tasks fire. Screen keeps the ScopedTimer that loop.after returns
 * and binds its callback weakly, so a test can drop the last shared_ptr and expect the pending
 * call neither to keep the Screen alive nor to run. Other tests cover replacing, moving and
 * cancelling a ScopedTimer, a task that destroys its own owner, and weakSelf and sharedSelf on
 * owned and unowned objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedTimer.h"

using platform::bindWeak;
using platform::ManualClock;
using platform::RunLoop;
using platform::ScopedTimer;

namespace {

// The enable_shared_from_this base sits on Base, not on Screen, yet weakSelf and sharedSelf are
// expected to return Screen pointers, as the last two tests check.
struct Base : std::enable_shared_from_this<Base> {
    virtual ~Base() = default;
};

// An object that holds a timer as a member and binds its callbacks weakly.
struct Screen : Base {
    // Each callback appends its name here, in order, so tests compare against an exact list.
    std::vector<std::string> calls;
    // Assigning a new timer to this member replaces the pending one. The member is destroyed with
    // its Screen.
    ScopedTimer refresh;

    void start(RunLoop& loop, double delay) {
        // Bound to a raw this: the first test expects this pending call not to keep the Screen
        // alive, and expects it never to run once the Screen is gone.
        refresh = loop.after(delay, bindWeak(this, [](Screen& self) { self.calls.push_back("refresh"); }));
    }
};

class LifetimeTest : public ::testing::Test {
protected:
    ManualClock clock;
    // loop is declared after clock, so clock is constructed first and already exists when loop
    // receives it.
    RunLoop loop{clock};
};

TEST_F(LifetimeTest, TimerMemberRunsWhileItsOwnerLivesAndDiesWithIt) {
    auto screen = std::make_shared<Screen>();
    screen->start(loop, 0.5);
    // Advancing exactly by the delay is enough for the call to fire at its deadline.
    loop.advance(0.5);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh"});

    screen->start(loop, 0.5);
    std::weak_ptr<Screen> gone = screen;
    // Drops the only owner while the second refresh is still pending.
    screen.reset();
    EXPECT_TRUE(gone.expired()) << "a pending call must not keep its object alive";
    loop.advance(1);  // nothing runs, nothing crashes
}

TEST_F(LifetimeTest, AssigningOrMovingATimerCancelsOnlyTheCallItReplaces) {
    std::vector<std::string> ran;
    ScopedTimer timer = loop.after(1, [&] { ran.push_back("first"); });
    // Assigning over the timer that holds "first" cancels that call, so by advance(3) only
    // "second" has run.
    timer = loop.after(2, [&] { ran.push_back("second"); });
    ScopedTimer moved = std::move(timer);
    EXPECT_FALSE(timer.isValid());  // NOLINT(bugprone-use-after-move): moved-from holds nothing
    EXPECT_TRUE(moved.isValid());
    loop.advance(3);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});

    ScopedTimer repeating = loop.every(1, [&] { ran.push_back("tick"); });
    // every(1) fires at 1 and at 2, giving two ticks. After cancel, advance(5) adds nothing.
    loop.advance(2);
    repeating.cancel();
    loop.advance(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "tick", "tick"}));
}

TEST_F(LifetimeTest, ATimerMayDestroyItsOwnerFromItsOwnTask) {
    auto screen = std::make_shared<Screen>();
    std::shared_ptr<Screen>* holder = &screen;
    // The task resets the owner through a pointer, which destroys the Screen and the timer whose
    // task is running. The test checks only that the run ends with the pointer null.
    screen->refresh = loop.after(1, [holder] { holder->reset(); });
    loop.advance(1);
    EXPECT_EQ(screen, nullptr);
}

TEST_F(LifetimeTest, BindWeakTakesSharedAndWeakPointersAndPassesArguments) {
    auto screen = std::make_shared<Screen>();
    // Arguments given to the returned callable are passed on after the Screen reference, so
    // ("reply", 1) is recorded as "reply1".
    auto onReply = bindWeak(screen, [](Screen& self, const std::string& text, int n) {
        self.calls.push_back(text + std::to_string(n));
    });
    onReply("reply", 1);
    auto viaWeak =
        bindWeak(std::weak_ptr<Screen>(screen), [](Screen& self) { self.calls.push_back("weak"); });
    viaWeak();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"reply1", "weak"}));

    screen.reset();
    // Both callbacks are called again after the owner is gone and must do nothing.
    onReply("late", 2);  // does nothing
    viaWeak();
}

TEST_F(LifetimeTest, WeakSelfIsTheObjectOfItsOwnClassOnceOwned) {
    Screen unowned;
    // A Screen on the stack has no owning shared_ptr, so weakSelf returns an expired pointer
    // rather than failing.
    EXPECT_TRUE(platform::weakSelf(&unowned).expired());

    auto screen = std::make_shared<Screen>();
    const std::weak_ptr<Screen> self = platform::weakSelf(screen.get());
    EXPECT_EQ(self.lock(), screen);
    EXPECT_EQ(screen.use_count(), 1);  // handed out weakly: it keeps nothing alive
    screen.reset();
    EXPECT_TRUE(self.expired());
}

TEST_F(LifetimeTest, SharedSelfHoldsTheObjectAndRefusesAnUnownedOne) {
    Screen unowned;
    // Unlike weakSelf, sharedSelf throws std::bad_weak_ptr for an object that no shared_ptr owns.
    EXPECT_THROW(platform::sharedSelf(&unowned), std::bad_weak_ptr);

    auto screen = std::make_shared<Screen>();
    const std::shared_ptr<Screen> held = platform::sharedSelf(screen.get());
    EXPECT_EQ(held, screen);
    const std::weak_ptr<Screen> watch = screen;
    screen.reset();
    EXPECT_FALSE(watch.expired());  // the strong hold keeps it
}

}  // namespace
