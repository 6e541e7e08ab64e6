/*
 * Checks RunLoop from the outside, mostly on a ManualClock, so time moves only when a test calls
 * advance or setNow. The tests cover delayed, repeating, real-time and watch calls and their order
 * at one instant. They also cover posted work, cancelling by handle or by owner and action,
 * firing, turn-end observers, thrown exceptions, posting and cancelling from other threads,
 * destroying the loop, and watched file descriptors. Most tests record each task's name with the
 * clock reading and compare the whole list, so any change in order or instant fails. Misuse cases
 * also check the log through LogCapture.
 */
#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

using platform::LogCapture;
using platform::ManualClock;
using platform::RunLoop;
using platform::SystemClock;
using platform::Timer;

namespace {

// What ran, and what the clock read while it ran.
struct Ran {
    std::string name;
    // Clock reading in seconds, compared exactly with ==, so expected values such as 1.5 or 0.3
    // must come out of the loop as exact doubles.
    double at;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of runs.
    bool operator==(const Ran&) const = default;
};

// Lets gtest print a mismatching run as name@instant, for example tick@2.
std::ostream& operator<<(std::ostream& out, const Ran& run) {
    return out << run.name << "@" << run.at;
}

// The clock is declared before the loop, so it exists when the loop is built from it and is
// destroyed after the loop.
class RunLoopTest : public ::testing::Test {
protected:
    // The task reads the clock when it runs, not when it is made. The name is captured by value so
    // the task stays valid after this call returns; this is captured too, so the task must not
    // outlive the fixture.
    RunLoop::Task record(std::string name) {
        return [this, name] { runs.push_back({name, clock.now()}); };
    }

    ManualClock clock;
    RunLoop loop{clock};
    // Every task made by record appends here in the order it ran.
    std::vector<Ran> runs;
};

TEST_F(RunLoopTest, DelayedCallsRunInTimeOrderAtTheirOwnInstant) {
    // The calls are made out of time order. The one due at 10 lies beyond every advance below and
    // stays pending.
    loop.after(3, record("c"));
    loop.after(1, record("a"));
    loop.after(2, record("b"));
    loop.after(10, record("late"));

    // No call is due before 1, so half a second runs nothing.
    loop.advance(0.5);
    EXPECT_TRUE(runs.empty());

    // Going from 0.5 to 3.5 crosses 1, 2 and 3. Each call sees the clock at its own due instant,
    // and the clock ends at 3.5 once they have run.
    loop.advance(3);
    EXPECT_EQ(runs, (std::vector<Ran>{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(clock.now(), 3.5);
}

TEST_F(RunLoopTest, TheNextDelayedCallLeavesOutRepeatingTimersRealTimeAndCancelledCalls) {
    // Only pending one-shot calls made with after count here; a repeating timer, a real-time call
    // and a cancelled call all leave it empty.
    EXPECT_EQ(loop.secondsToNextDelayedCall(), std::nullopt);
    loop.every(0.5, record("tick"));
    loop.afterRealTime(0.1, record("real time"));
    Timer cancelled = loop.after(0.2, record("cancelled"));
    cancelled.cancel();
    EXPECT_EQ(loop.secondsToNextDelayedCall(), std::nullopt);

    loop.after(2.5, record("late"));
    loop.after(1.25, record("soon"));
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 1.25);

    // At 1 the soonest call, due at 1.25, is 0.25 away. Once it has run, 'late' at 2.5 is 1.25
    // later.
    loop.advance(1);
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 0.25);
    loop.advance(0.25);
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 1.25);
    // Now at 3.25, the call due at 2.5 is overdue by 0.75; the test expects 0 rather than a
    // negative wait.
    clock.setNow(clock.now() + 2);  // past it, not yet run
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 0);
    // runUntilIdle runs the overdue call without moving time, which leaves no delayed call.
    loop.runUntilIdle();
    EXPECT_EQ(loop.secondsToNextDelayedCall(), std::nullopt);
}

// A transfer's time-out is a watch: it runs on the loop's clock like any delayed call, but it is
// never the next step of the app that a caller waits for.
TEST_F(RunLoopTest, AWatchRunsWhenDueButIsNoDelayedCall) {
    // The watch is due at 0.5 but is left out of the next delayed call; only the call at 2 counts.
    loop.afterAsWatch(0.5, record("watch"));
    EXPECT_EQ(loop.secondsToNextDelayedCall(), std::nullopt);
    loop.after(2, record("own"));
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 2);

    // The watch has run at its own instant 0.5, and 'own' at 2 is now 1 second away.
    loop.advance(1);
    EXPECT_EQ(runs, (std::vector<Ran>{{"watch", 0.5}}));
    EXPECT_EQ(loop.secondsToNextDelayedCall(), 1);
}

TEST(RunLoopRun, OnTheSystemClockRealTimeCallsAreNotDelayedCallsEither) {
    SystemClock clock;
    RunLoop loop(clock);
    Timer library = loop.afterRealTime(1, [] {});
    // On the system clock the wait is measured against real time, so a call made 30 seconds ahead
    // is accepted anywhere in (29, 30].
    EXPECT_EQ(loop.secondsToNextDelayedCall(), std::nullopt);
    Timer own = loop.after(30, [] {});
    const std::optional<double> due = loop.secondsToNextDelayedCall();
    ASSERT_TRUE(due);
    EXPECT_GT(*due, 29.0);
    EXPECT_LE(*due, 30.0);
}

TEST_F(RunLoopTest, CallsDueAtTheSameInstantRunInTheOrderTheyWereMade) {
    // 'made first' is due at 2 and the tick at 1 and 2. Both are made at 0.
    loop.after(2, record("made first"));
    loop.every(1, record("tick"));
    loop.advance(1);
    // These two are made at 1. 'due earlier' is due at 1.5, ahead of everything else still
    // pending.
    loop.after(1, record("made at 1"));
    loop.after(0.5, record("due earlier"));

    loop.advance(1);

    // At instant 2 three calls are due, and they run in the order they were scheduled: 'made
    // first', the tick, then 'made at 1'.
    EXPECT_EQ(runs,
              (std::vector<Ran>{
                  {"tick", 1}, {"due earlier", 1.5}, {"made first", 2}, {"tick", 2}, {"made at 1", 2}}));
}

TEST_F(RunLoopTest, PostedWorkRunsFirstInOrderThenCallsDueNow) {
    // The zero-delay call is made before the posts, yet the expected order puts both posts first.
    loop.after(0, record("zero delay"));
    loop.after(0.25, record("later"));
    loop.post(record("p1"));
    loop.post(record("p2"));

    // runUntilIdle returns how many tasks ran, here 3. The call due at 0.25 is left waiting
    // because time does not move.
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(runs, (std::vector<Ran>{{"p1", 0}, {"p2", 0}, {"zero delay", 0}}));
    EXPECT_EQ(clock.now(), 0);
}

TEST_F(RunLoopTest, WorkMadeByATaskDuringAdvanceRunsWithinIt) {
    loop.after(1.5, record("made at 0 for 1.5"));
    // This task runs at 1 and schedules more work relative to 1. That work is due at 1, 1.5, 2 and
    // 2.5.
    loop.after(1, [this] {
        runs.push_back({"a", clock.now()});
        loop.post(record("posted"));
        loop.after(0, record("zero delay"));
        loop.after(0.5, record("made at 1 for 1.5"));
        loop.after(1, record("due at the end"));
        loop.after(1.5, record("beyond"));
    });
    loop.after(1.2, record("b"));

    // Work made at 1 joins this same advance. The post and the zero-delay call run at 1 before b
    // at 1.2. At 1.5 the call made at 0 precedes the one made at 1. The call due at exactly 2 is
    // included, so the end of the advance counts.
    loop.advance(2);

    EXPECT_EQ(runs, (std::vector<Ran>{{"a", 1},
                                      {"posted", 1},
                                      {"zero delay", 1},
                                      {"b", 1.2},
                                      {"made at 0 for 1.5", 1.5},
                                      {"made at 1 for 1.5", 1.5},
                                      {"due at the end", 2}}));

    // 'beyond' is due at 2.5 and waits for the next advance.
    loop.advance(0.5);
    EXPECT_EQ(runs.back(), (Ran{"beyond", 2.5}));
}

TEST_F(RunLoopTest, CancelledCallsNeverRunAndReleaseTheirStateAtOnce) {
    LogCapture capture;
    int owner = 0;
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    // After state.reset this lambda holds the only other reference to the int. The expired check
    // below shows that cancel releases it at once, before any advance.
    Timer cancelled = loop.after(1, [state] {});
    state.reset();
    Timer kept = loop.after(1, record("kept"));

    // Both victims are due in the same turn as the task that cancels them.
    Timer victim;
    // The canceller is made before both victims. At 2 it runs first and removes them before their
    // turn in the same pass.
    loop.after(2, [&] {
        runs.push_back({"canceller", clock.now()});
        victim.cancel();
        loop.cancel(&owner, "scroll");
    });
    // Assigned after the canceller is made; the canceller reads victim by reference when it runs,
    // so it sees this handle.
    victim = loop.after(2, record("victim"));
    loop.after(2, record("victim by owner"), &owner, "scroll");

    Timer ticker;
    // The ticker cancels itself during its first run at 1, so it does not run at 2 through 5.
    ticker = loop.every(1, [&] {
        runs.push_back({"tick", clock.now()});
        ticker.cancel();
    });

    cancelled.cancel();
    EXPECT_FALSE(cancelled.isValid());
    EXPECT_TRUE(kept.isValid());
    EXPECT_TRUE(watch.expired());

    loop.advance(5);

    EXPECT_EQ(runs, (std::vector<Ran>{{"kept", 1}, {"tick", 1}, {"canceller", 2}}));
    EXPECT_FALSE(victim.isValid());
    EXPECT_FALSE(ticker.isValid());
    // Cancelling calls that were already due in this turn writes nothing to the log.
    EXPECT_EQ(capture.lines(), std::vector<std::string>());
}

// A cancel removes only calls with exactly that owner and action. An owner alone removes all its
// actions, including the repeating tick. A null owner matches nothing, not even the anonymous
// call.
TEST(RunLoopCancel, ByOwnerAndActionLeavesOtherActionsAndOwnersAlone) {
    int ownerA = 0;
    int ownerB = 0;
    struct Case {
        const char* what;
        std::function<void(RunLoop&)> cancel;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"A/scroll",
         [&](RunLoop& loop) { loop.cancel(&ownerA, "scroll"); },
         {"A/hide", "B/scroll", "anonymous/scroll"}},
        {"A", [&](RunLoop& loop) { loop.cancel(&ownerA); }, {"B/scroll", "anonymous/scroll"}},
        {"B/hide",
         [&](RunLoop& loop) { loop.cancel(&ownerB, "hide"); },
         {"A/scroll", "A/scroll again", "A/scroll tick", "A/hide", "B/scroll", "anonymous/scroll"}},
        {"no owner",
         [&](RunLoop& loop) {
             loop.cancel(nullptr, "scroll");
             loop.cancel(nullptr);
         },
         {"A/scroll", "A/scroll again", "A/scroll tick", "A/hide", "B/scroll", "anonymous/scroll"}},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        RunLoop loop(clock);
        std::vector<std::string> ran;
        // note returns a task that appends a fixed name to ran.
        auto note = [&ran](std::string name) { return [&ran, name] { ran.push_back(name); }; };
        loop.after(1, note("A/scroll"), &ownerA, "scroll");
        loop.after(1, note("A/scroll again"), &ownerA, "scroll");
        Timer tick = loop.every(1, note("A/scroll tick"), &ownerA, "scroll");
        loop.after(1, note("A/hide"), &ownerA, "hide");
        loop.after(1, note("B/scroll"), &ownerB, "scroll");
        loop.after(1, note("anonymous/scroll"), nullptr, "scroll");

        // Every cancel comes before the advance, so the calls it removes never get a chance to
        // run.
        c.cancel(loop);
        loop.advance(1.5);

        EXPECT_EQ(ran, c.expected) << "cancel " << c.what;
        // Stops the repeating tick, which stays scheduled after the advance in cases that did not
        // remove it.
        tick.cancel();
    }
}

// Chosen behaviour: advance runs a repeating timer once per boundary it crosses, each at its own
// instant; a clock that jumps outside advance skips the missed boundaries.
TEST_F(RunLoopTest, RepeatingTimerRunsOncePerBoundaryWhenAdvancedOverSeveral) {
    Timer tick = loop.every(1, record("tick"));

    // Advancing 3.5 crosses the boundaries 1, 2 and 3, and the tick runs once at each of them.
    loop.advance(3.5);
    EXPECT_EQ(runs, (std::vector<Ran>{{"tick", 1}, {"tick", 2}, {"tick", 3}}));
    EXPECT_TRUE(tick.isValid());
    loop.advance(0.5);
    EXPECT_EQ(runs.back(), (Ran{"tick", 4}));

    runs.clear();
    // The clock jumps from 4 to 10.25 outside advance. The tick runs once at 10.25, not once for
    // each of the six boundaries it missed.
    clock.setNow(10.25);
    loop.runUntilIdle();
    EXPECT_EQ(runs, (std::vector<Ran>{{"tick", 10.25}}));
    // The next run lands back on the whole-second grid at 11, not at 11.25.
    loop.advance(0.75);
    EXPECT_EQ(runs, (std::vector<Ran>{{"tick", 10.25}, {"tick", 11}}));

    tick.cancel();
    // The tick is cancelled, so five more seconds add no runs and the count stays at 2.
    loop.advance(5);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(RunLoopTest, TenthsOfASecondAddUpExactly) {
    loop.every(0.1, record("tick"));
    loop.after(0.3, record("once"));
    for (int i = 0; i < 3; ++i) {
        // Three steps of 0.1 must land the tick and the once call at exactly 0.3; plain repeated
        // double addition of 0.1 does not give 0.3.
        loop.advance(0.1);
    }
    EXPECT_EQ(runs, (std::vector<Ran>{{"tick", 0.1}, {"tick", 0.2}, {"tick", 0.3}, {"once", 0.3}}));

    // Going from 0.3 to 1.0 adds ticks at 0.4 through 1.0. That is seven more, for 11 runs in all.
    loop.advance(0.7);
    EXPECT_EQ(runs.size(), 11u);
    EXPECT_EQ(runs.back(), (Ran{"tick", 1.0}));
}

TEST_F(RunLoopTest, FireRunsATaskNowWithoutChangingTheSchedule) {
    Timer once = loop.after(5, record("once"));
    const Timer copy = once;
    Timer tick = loop.every(1, record("tick"));
    loop.advance(0.5);

    // Firing runs the tick now, at 0.5, and leaves its schedule at 1, 2 and so on.
    tick.fire();
    EXPECT_TRUE(tick.isValid());
    // Firing a temporary copy ends the one-shot call for every copy of its handle. The later
    // once.fire runs nothing, and the call due at 5 never runs.
    Timer(copy).fire();
    EXPECT_FALSE(once.isValid()) << "a fired delayed call is done, through every copy of its handle";
    once.fire();

    loop.advance(6);
    EXPECT_EQ(runs, (std::vector<Ran>{{"tick", 0.5},
                                      {"once", 0.5},
                                      {"tick", 1},
                                      {"tick", 2},
                                      {"tick", 3},
                                      {"tick", 4},
                                      {"tick", 5},
                                      {"tick", 6}}));

    tick.cancel();
    // Firing a cancelled handle or an empty Timer runs nothing, and cancelling an empty Timer is
    // allowed.
    tick.fire();
    Timer none;
    none.fire();
    none.cancel();
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(runs.size(), 8u);
}

TEST_F(RunLoopTest, AFiredTaskMayDropTheLastHandleToItself) {
    int count = 0;
    Timer countdown;
    countdown = loop.every(1, [&] {
        ++count;
        countdown.fire();  // from inside its own task: does nothing
        countdown.cancel();
        // The task replaces the last handle to its own timer while it is still running.
        countdown = Timer();
    });

    // This outside fire is the only run: the task cancels its timer, so the three-second advance
    // adds none.
    countdown.fire();
    loop.advance(3);

    EXPECT_EQ(count, 1);
    EXPECT_FALSE(countdown.isValid());
}

TEST_F(RunLoopTest, RunUntilIdleRunsReadyWorkWithoutMovingTime) {
    // 'a' posts more work while it runs.
    loop.post([this] {
        runs.push_back({"a", clock.now()});
        loop.post(record("posted by a"));
    });
    loop.after(0, record("zero delay"));
    loop.after(1, record("later"));

    EXPECT_EQ(loop.runUntilIdle(), 3u);
    // The post made by 'a' comes after the zero-delay call that was already due. A second
    // runUntilIdle finds nothing and returns 0.
    EXPECT_EQ(runs, (std::vector<Ran>{{"a", 0}, {"zero delay", 0}, {"posted by a", 0}}));
    EXPECT_EQ(clock.now(), 0);
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST(RunLoopRunaway, WorkThatKeepsComingAtOneInstantDoesNotHangTheLoop) {
    struct Case {
        const char* what;
        bool byTimer;
    };
    for (const Case c :
         {Case{"re-posting task", false}, Case{"zero-delay call that re-schedules itself", true}}) {
        ManualClock clock;
        RunLoop loop(clock);
        LogCapture capture;
        std::size_t count = 0;
        std::function<void()> again = [&] {
            ++count;
            // Casting the Timer from after to void makes both branches void, as the conditional
            // operator requires.
            c.byTimer ? (void)loop.after(0, again) : loop.post(again);
        };
        again();
        // count is reset after the direct call so it counts only the runs made by the loop.
        count = 0;

        // The loop stops after kMaxIdleTurns runs and logs 'still busy' instead of looping
        // forever.
        EXPECT_EQ(loop.runUntilIdle(), RunLoop::kMaxIdleTurns) << c.what;
        EXPECT_EQ(count, RunLoop::kMaxIdleTurns) << c.what;
        EXPECT_TRUE(capture.contains("still busy")) << c.what;

        bool laterRan = false;
        // Even with the self-renewing work still queued, an advance still moves time and runs a
        // call due at 1.
        loop.after(1, [&] { laterRan = true; });
        loop.advance(2);
        EXPECT_TRUE(laterRan) << c.what;
        EXPECT_EQ(clock.now(), 2) << c.what;
    }
}

TEST_F(RunLoopTest, WorkPostedFromSeveralThreadsRunsOnTheLoopThreadInOrderPerThread) {
    // Four threads each post 250 tasks and one zero-delay call while the test thread runs the
    // loop.
    constexpr int kThreads = 4;
    constexpr int kPosts = 250;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    int timerCalls = 0;
    bool allOnLoopThread = true;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                loop.post([&, t, i] {
                    seen[t].push_back(i);
                    // Stays true only if every posted task ran on the thread that called runUntil.
                    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                });
            }
            loop.after(0, [&] { ++timerCalls; });
        });
    }
    // runUntil waits for all 1000 posts and all four zero-delay calls, giving up after 60. The
    // threads are joined only afterwards, so posting overlaps with running.
    const bool done = loop.runUntil(
        [&] {
            std::size_t total = 0;
            for (const auto& s : seen) {
                total += s.size();
            }
            return total == kThreads * kPosts && timerCalls == kThreads;
        },
        60);
    for (std::thread& thread : threads) {
        thread.join();
    }

    ASSERT_TRUE(done);
    EXPECT_TRUE(allOnLoopThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) {
            // The posts from one thread must run in the order that thread made them; tasks from
            // different threads may interleave.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST_F(RunLoopTest, CancelFromAnotherThreadReleasesCapturedStateOnTheLoopThread) {
    struct Witness {
        explicit Witness(std::thread::id* where) : releasedOn(where) {}
        std::thread::id* releasedOn;
        // The destructor records the thread it ran on, which shows where the captured state was
        // released.
        ~Witness() { *releasedOn = std::this_thread::get_id(); }
    };
    int owner = 0;
    std::thread::id byHandle;
    std::thread::id byOwner;
    bool ran = false;
    Timer timer = loop.after(1, [&ran, w = std::make_shared<Witness>(&byHandle)] { ran = true; });
    loop.after(
        1, [&ran, w = std::make_shared<Witness>(&byOwner)] { ran = true; }, &owner, "hide");

    // Both the handle cancel and the owner-and-action cancel are made from another thread.
    std::thread([&] {
        timer.cancel();
        loop.cancel(&owner, "hide");
    }).join();
    // A default thread id means the destructor has not run yet. Cancelling from the other thread
    // did not release the state there.
    EXPECT_EQ(byHandle, std::thread::id());
    EXPECT_EQ(byOwner, std::thread::id());

    loop.advance(2);
    EXPECT_FALSE(ran);
    // The state is released on the loop's own thread once the loop advances, and neither call
    // runs.
    EXPECT_EQ(byHandle, std::this_thread::get_id());
    EXPECT_EQ(byOwner, std::this_thread::get_id());
}

TEST_F(RunLoopTest, RunUntilGivesUpAtTheLimitWithoutMovingTheManualClock) {
    loop.after(1, record("later"));
    // A predicate that is already true returns at once, even with a zero limit.
    EXPECT_TRUE(loop.runUntil([] { return true; }, 0));
    // A predicate that stays false gives up after 0.05 seconds. The call due at 1 does not run,
    // and the manual clock stays at 0.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(clock.now(), 0);
}

TEST_F(RunLoopTest, RealTimeCallsRunOnTheSystemClockWhileTheManualClockStandsStill) {
    Timer cancelled = loop.afterRealTime(0, record("cancelled"));
    loop.afterRealTime(0, record("now"));
    loop.afterRealTime(0.02, record("in 20 ms"));
    loop.afterRealTime(3600, record("in an hour"));
    loop.after(0.5, record("manual 0.5"));
    cancelled.cancel();

    // Due at once: ready work for runUntilIdle. An hour of manual time brings no real-time call.
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    // An hour of manual time runs the manual call at 0.5. The 20 ms and one-hour real-time calls
    // stay pending because little real time has passed.
    loop.advance(3600);
    EXPECT_EQ(runs, (std::vector<Ran>{{"now", 0}, {"manual 0.5", 0.5}}));

    // The loop waits for the next one in real time; the manual clock does not move meanwhile.
    EXPECT_TRUE(loop.runUntil([&] { return runs.size() == 3; }, 10));
    // The real-time call runs while the manual clock still reads 3600.
    EXPECT_EQ(runs.back(), (Ran{"in 20 ms", 3600}));
    EXPECT_EQ(clock.now(), 3600);
    // The hour-long call is far off, so waiting 0.05 seconds runs nothing more.
    EXPECT_FALSE(loop.runUntil([&] { return runs.size() > 3; }, 0.05));
}

TEST_F(RunLoopTest, TurnEndObserversRunAfterEachTurnInTheOrderAdded) {
    std::vector<std::string> log;
    loop.addTurnEndObserver([&] { log.push_back("end 1"); });
    const RunLoop::TurnEndObserverId second = loop.addTurnEndObserver([&] { log.push_back("end 2"); });
    loop.post([&] {
        log.push_back("a");
        loop.post([&] { log.push_back("b"); });
    });

    loop.runUntilIdle();
    // Observers run after each posted task in the order they were added. 'b' is posted by 'a' and
    // gets its own turn end.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "end 1", "end 2", "b", "end 1", "end 2"}));

    log.clear();
    loop.removeTurnEndObserver(second);
    loop.after(1, [&] { log.push_back("timer"); });
    loop.advance(1);
    // With the second observer removed, the advance logs 'end 1' before the timer as well as after
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"end 1", "timer", "end 1"}));
}

TEST_F(RunLoopTest, TurnEndObserversChangedDuringAPass) {
    std::vector<std::string> log;
    // This stays 0 until the second observer is added. The first observer reads it only during
    // passes, by which time it holds the real id.
    RunLoop::TurnEndObserverId removed = 0;
    bool added = false;
    loop.addTurnEndObserver([&] {
        log.push_back("first");
        loop.removeTurnEndObserver(removed);
        if (!added) {
            added = true;
            // The added flag keeps the first observer from adding a new observer on every pass.
            loop.addTurnEndObserver([&] { log.push_back("added"); });
        }
    });
    removed = loop.addTurnEndObserver([&] { log.push_back("removed"); });

    loop.runUntilIdle();
    loop.runUntilIdle();
    // The removed observer never runs, even in the pass where it is removed. The added one first
    // runs in the next pass. The second pass also removes an id that is already gone.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(RunLoopTest, ATaskThatThrowsIsLoggedAndTheLoopGoesOn) {
    LogCapture capture;
    loop.post([] { throw std::runtime_error("disk on fire"); });
    loop.post(record("next"));
    // The timer throws an int, not an exception object.
    loop.after(1, [] { throw 42; });
    loop.after(1, record("timer"));
    loop.addTurnEndObserver([] { throw std::logic_error("layout broke"); });

    loop.advance(1);

    // A throwing posted task, timer and observer are each logged, and the work after them still
    // runs. The thrown int is logged as not a std::exception.
    EXPECT_EQ(runs, (std::vector<Ran>{{"next", 0}, {"timer", 1}}));
    EXPECT_TRUE(capture.contains("disk on fire"));
    EXPECT_TRUE(capture.contains("not a std::exception"));
    EXPECT_TRUE(capture.contains("layout broke"));
}

TEST(RunLoopLifetime, DestroyingTheLoopDropsPendingWorkWithoutRunningIt) {
    // An object whose destructor reaches back into the loop while the loop drops it.
    struct UsesLoopWhenReleased {
        explicit UsesLoopWhenReleased(RunLoop* owner) : loop(owner) {}
        RunLoop* loop;
        // Posts and schedules on the loop while the loop is releasing this object.
        ~UsesLoopWhenReleased() {
            loop->post([] {});
            loop->after(1, [] {});
        }
    };
    ManualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    bool ran = false;
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    loop->post([state, &ran] { ran = true; });
    Timer delayed = loop->after(1, [state, &ran] { ran = true; });
    Timer repeating = loop->every(1, [state, &ran] { ran = true; });
    // The only owner of UsesLoopWhenReleased is this posted task, so its destructor runs while the
    // loop drops its pending work.
    loop->post([user = std::make_shared<UsesLoopWhenReleased>(loop.get())] {});
    state.reset();

    // Destroying the loop releases the posted, delayed and repeating work without running any of
    // it, and invalidates their handles.
    loop.reset();

    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(delayed.isValid());
    EXPECT_FALSE(repeating.isValid());
    // The handles outlive the loop, and fire and cancel on them do nothing.
    delayed.fire();
    repeating.fire();
    repeating.cancel();
    EXPECT_FALSE(ran);
}

TEST(RunLoopPoster, PostsFromAnotherThreadAndEveryCopyReachesTheSameLoop) {
    ManualClock clock;
    RunLoop loop(clock);
    // Poster is a copyable handle for posting to the loop from other threads.
    const RunLoop::Poster poster = loop.poster();
    std::vector<std::string> log;
    std::thread::id ranOn;
    std::thread worker([poster, &log, &ranOn] {
        // A copy of the poster posts too.
        const RunLoop::Poster copy = poster;  // NOLINT(performance-unnecessary-copy-initialization)
        // post returns true while the loop is alive, but the task waits for the loop to run it.
        EXPECT_TRUE(poster.post([&log] { log.push_back("first"); }));
        EXPECT_TRUE(copy.post([&log, &ranOn] {
            log.push_back("second");
            ranOn = std::this_thread::get_id();
        }));
    });
    worker.join();
    // Nothing runs until the loop thread runs the loop.
    EXPECT_TRUE(log.empty());

    loop.runUntilIdle();
    // Both tasks run on the loop thread, in the order they were posted.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(RunLoopPoster, OnceTheLoopIsGoneTasksAreDroppedOnThePostingThreadWithoutRunning) {
    ManualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    const RunLoop::Poster poster = loop->poster();
    loop.reset();

    bool ran = false;
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    bool posted = true;
    // The task is moved into the worker's lambda, so the worker holds the only reference to state.
    std::thread worker([&, task = [state = std::move(state), &ran] { ran = true; }]() mutable {
        // With the loop gone, post returns false and destroys the task, with its captured state,
        // before it returns.
        posted = poster.post(std::move(task));
        EXPECT_TRUE(watch.expired());  // released here, on the posting thread
    });
    worker.join();

    EXPECT_FALSE(posted);
    EXPECT_FALSE(ran);
    // A default-made Poster has no loop and refuses the task the same way.
    EXPECT_FALSE(RunLoop::Poster().post([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(RunLoopRun, RunsWorkFromOtherThreadsUntilQuitFromAnotherThread) {
    ManualClock clock;
    RunLoop loop(clock);
    std::promise<void> workRan;
    std::thread worker;
    // The worker starts from the first posted task, so run is already running when the worker
    // later calls quit.
    loop.post([&] {
        worker = std::thread([&] {
            loop.post([&] { workRan.set_value(); });
            // Waits until the loop thread has run the worker's post, so quit comes after the loop
            // has handled work from another thread.
            workRan.get_future().wait();
            loop.quit();
        });
    });

    loop.run();
    worker.join();
}

TEST(RunLoopRun, OnTheSystemClockWaitsForDueCalls) {
    SystemClock clock;
    RunLoop loop(clock);
    std::vector<std::string> log;
    // Made second but due far earlier, so a stall between the two calls cannot swap them.
    loop.after(0.3, [&] {
        log.push_back("second");
        loop.quit();
    });
    loop.after(0.01, [&] { log.push_back("first"); });

    loop.run();
    // On the system clock, run sleeps until each call is due in real time and returns after the
    // quit made by the later call.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    bool ran = false;
    loop.after(0.01, [&] { ran = true; });
    // Calls made after a quit still run, so quit does not stop the loop for good.
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 60));
}

TEST(RunLoopRun, AQuitBeforeRunMakesItReturnAtOnce) {
    ManualClock clock;
    RunLoop loop(clock);
    // A quit made before run makes that run return at once.
    loop.quit();
    loop.run();

    bool ran = false;
    loop.post([&] {
        ran = true;
        loop.quit();
    });
    // This second run is not ended by the earlier quit. It keeps going until the posted task quits
    // again.
    loop.run();
    EXPECT_TRUE(ran);
}

TEST(RunLoopMisuse, AdvanceNeedsTheManualClockAndForwardTime) {
    LogCapture capture;
    SystemClock systemClock;
    RunLoop systemLoop(systemClock);
    bool ran = false;
    systemLoop.post([&] { ran = true; });
    // advance refuses a loop on the system clock and runs nothing, not even ready posted work.
    systemLoop.advance(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(capture.contains("needs the manual clock"));

    ManualClock clock;
    RunLoop loop(clock);
    // Negative and NaN steps are refused: the manual clock stays at 0 and the refusal is logged.
    for (double seconds : {-1.0, std::nan("")}) {
        capture.clear();
        loop.advance(seconds);
        EXPECT_EQ(clock.now(), 0);
        EXPECT_TRUE(capture.contains("refused to move time")) << seconds;
    }
}

TEST(RunLoopMisuse, RepeatingTimersNeedAPositiveInterval) {
    ManualClock clock;
    RunLoop loop(clock);
    // Zero, negative, NaN and very small intervals are refused. The handle is invalid, the task
    // never runs and a line is logged.
    for (double interval : {0.0, -1.0, 1e-12, std::nan("")}) {
        LogCapture capture;
        bool ran = false;
        Timer timer = loop.every(interval, [&] { ran = true; });
        loop.advance(1);
        EXPECT_FALSE(timer.isValid()) << interval;
        EXPECT_FALSE(ran) << interval;
        EXPECT_TRUE(capture.contains("refused a repeating timer")) << interval;
    }
}

}  // namespace

// ---- watched file descriptors

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
    // A non-blocking pipe with close-on-exec. If pipe2 fails the failure is reported, but the test
    // carries on with both ends at -1.
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            ADD_FAILURE() << "pipe2 failed";
        }
    }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int readEnd() const { return fds[0]; }
    int writeEnd() const { return fds[1]; }
    // A short write fails the test, so each write must fit into the pipe at once.
    void write(std::string_view bytes) const {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Reads until read returns 0 or -1. On this non-blocking pipe an empty read returns -1 instead
    // of blocking, which ends the loop.
    std::string drain() const {
        std::string out;
        char buffer[256];
        ssize_t count = 0;
        while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<std::size_t>(count));
        }
        return out;
    }
    // Both are -1 until pipe2 fills them in.
    int fds[2] = {-1, -1};
};

TEST_F(RunLoopTest, AWatchedDescriptorTakesItsPlaceAmongTimersOnTheManualClock) {
    Pipe pipe;
    platform::FdWatch watch =
        loop.watch(pipe.readEnd(), platform::FdEvents::Readable, [&](platform::FdEvents ready) {
            EXPECT_TRUE(platform::has(ready, platform::FdEvents::Readable));
            runs.push_back({"read " + pipe.drain(), clock.now()});
        });
    ASSERT_TRUE(watch.isActive());
    // These writes happen inside timer calls at 1 and 2. The watch is checked as part of advance.
    loop.after(1, [&] { pipe.write("a"); });
    loop.after(1.5, record("timer"));
    loop.after(2, [&] { pipe.write("bc"); });
    // Due at the same instant as the second write, and made after it.
    loop.after(2, record("same instant"));

    loop.advance(0.5);
    EXPECT_TRUE(runs.empty());
    loop.advance(2.5);
    // The bytes written by a call are read in the next turn, at the same instant, before any
    // later timer; a call due at the same instant as the write comes first.
    EXPECT_EQ(runs, (std::vector<Ran>{{"read a", 1}, {"timer", 1.5}, {"same instant", 2}, {"read bc", 2}}));

    pipe.write("posted");  // ready work for runUntilIdle even without timers
    // The two advances leave the clock at 3, and runUntilIdle reads the bytes in one task.
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(runs.back(), (Ran{"read posted", 3}));
}

TEST_F(RunLoopTest, ASocketIsWatchedAsAnyDescriptorIsAndOnlyOnce) {
    int sockets[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets), 0);
    std::string received;
    platform::FdWatch watch =
        loop.watchSocket(sockets[0], platform::FdEvents::Readable, [&](platform::FdEvents ready) {
            EXPECT_TRUE(platform::has(ready, platform::FdEvents::Readable));
            char buffer[16];
            const ssize_t count = ::read(sockets[0], buffer, sizeof buffer);
            // A failed read returns -1, which is clamped to 0 so append gets a valid length.
            received.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        });
    ASSERT_TRUE(watch.isActive());
    {
        LogCapture capture;
        // A second watch on the same socket, or a watch with a null callback, comes back inactive
        // and the reason is logged.
        EXPECT_FALSE(
            loop.watchSocket(sockets[0], platform::FdEvents::Readable, [](platform::FdEvents) {}).isActive());
        EXPECT_TRUE(capture.contains("is watched already"));
        EXPECT_FALSE(loop.watchSocket(sockets[1], platform::FdEvents::Readable, nullptr).isActive());
        EXPECT_TRUE(capture.contains("refused a watch without a callback"));
    }
    loop.after(1, [&] { ASSERT_EQ(::write(sockets[1], "hello", 5), 5); });
    loop.advance(2);
    EXPECT_EQ(received, "hello");
    // The watch is dropped before the sockets close. A descriptor closed while watched is treated
    // as misuse, as the last test in this file shows.
    watch = {};
    ::close(sockets[0]);
    ::close(sockets[1]);
}

TEST_F(RunLoopTest, AWatchCancelledInsideItsOwnCallbackFinishesAndIsNeverCalledAgain) {
    Pipe pipe;
    struct Captured {};
    auto captured = std::make_shared<Captured>();
    std::weak_ptr<Captured> capturedWatch = captured;
    int calls = 0;
    bool aliveAfterCancel = false;
    platform::FdWatch watch;
    watch = loop.watch(pipe.readEnd(), platform::FdEvents::Readable, [&, captured](platform::FdEvents) {
        ++calls;
        // The callback cancels its own watch while it is still running.
        watch.cancel();
        aliveAfterCancel = !capturedWatch.expired();  // still alive while the callback runs
    });
    captured.reset();
    pipe.write("x");  // never read: the descriptor stays ready
    loop.runUntilIdle();
    // The unread byte keeps the pipe readable through both passes, yet the callback runs only
    // once.
    loop.advance(1);

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(aliveAfterCancel);
    // The captured state lived until the callback returned and was released after the cancel took
    // effect.
    EXPECT_TRUE(capturedWatch.expired());
    EXPECT_FALSE(watch.isActive());
}

TEST_F(RunLoopTest, AWatchEndsWithItsHandleAndFollowsTheEventsItIsGiven) {
    Pipe pipe;
    int readable = 0;
    int writable = 0;
    {
        platform::FdWatch reader =
            loop.watch(pipe.readEnd(), platform::FdEvents::Readable, [&](platform::FdEvents) {
                ++readable;
                pipe.drain();
            });
        pipe.write("x");
        loop.runUntilIdle();
        EXPECT_EQ(readable, 1);
        // Moving hands the watch over. The moved-from handle is inactive, and the watch ends when
        // 'moved' leaves the block.
        platform::FdWatch moved = std::move(reader);
        EXPECT_FALSE(reader.isActive());  // NOLINT(bugprone-use-after-move): the moved-from watch is off
        EXPECT_TRUE(moved.isActive());
    }
    pipe.write("y");
    loop.advance(1);
    EXPECT_EQ(readable, 1);  // the handle is gone: so is the watch, though the pipe is ready

    platform::FdWatch writer =
        loop.watch(pipe.writeEnd(), platform::FdEvents::None, [&](platform::FdEvents ready) {
            EXPECT_EQ(ready, platform::FdEvents::Writable);
            ++writable;
            writer.setEvents(platform::FdEvents::None);
        });
    loop.advance(1);
    EXPECT_EQ(writable, 0);
    EXPECT_TRUE(writer.setEvents(platform::FdEvents::Writable));
    loop.advance(1);
    EXPECT_EQ(writable, 1);

    platform::FdWatch second =
        loop.watch(pipe.writeEnd(), platform::FdEvents::Writable, [](platform::FdEvents) {});
    // Refused while 'writer' still holds a watch on the same descriptor.
    EXPECT_FALSE(second.isActive());  // one watch per descriptor
}

TEST(RunLoopWatch, ADescriptorWakesARunningLoopAndTheLoopsEndStopsItsWatches) {
    SystemClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    Pipe pipe;
    std::string read;
    platform::FdWatch watch =
        loop->watch(pipe.readEnd(), platform::FdEvents::Readable, [&](platform::FdEvents) {
            read += pipe.drain();
            loop->quit();
        });
    std::thread writer([&] {
        // The writer waits 20 ms so that run has probably started sleeping, and the bytes must
        // wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pipe.write("wake");
    });
    loop->run();  // returns only once the watch saw the bytes
    writer.join();
    EXPECT_EQ(read, "wake");

    // Destroying the loop ends every watch it made. The handle stays safe to query and cancel
    // afterwards.
    loop.reset();
    EXPECT_FALSE(watch.isActive());
    watch.cancel();  // after its loop: does nothing
}

TEST_F(RunLoopTest, DescriptorsThatCannotBeWaitedForAreRefused) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("marlevo-runloop-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "a file is always ready";
    const int fileFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int folderFd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Pipe pipe;
    // Holding a watch on the pipe sets up the 'watched already' case below.
    platform::FdWatch first =
        loop.watch(pipe.readEnd(), platform::FdEvents::Readable, [](platform::FdEvents) {});
    ASSERT_TRUE(first.isActive());
    struct Case {
        const char* what;
        int fd;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a regular file", fileFd, "cannot watch descriptor"},
        {"a folder", folderFd, "cannot watch descriptor"},
        {"a closed descriptor", 1000000, "cannot watch descriptor"},
        {"a descriptor watched already", pipe.readEnd(), "is watched already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        int calls = 0;
        platform::FdWatch watch =
            loop.watch(c.fd, platform::FdEvents::Readable, [&](platform::FdEvents) { ++calls; });
        // Each of these descriptors is refused, the reason is logged, and advance never calls the
        // callback.
        EXPECT_FALSE(watch.isActive());
        EXPECT_TRUE(capture.contains(c.logged));
        loop.advance(1);
        EXPECT_EQ(calls, 0);
    }
    ::close(fileFd);
    ::close(folderFd);
    std::filesystem::remove(file);
}

TEST_F(RunLoopTest, ADescriptorClosedWhileWatchedIsReportedOnceAndItsWatchEnds) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    std::vector<platform::FdEvents> reports;
    // The watch is made on the read end, which the test then closes itself.
    platform::FdWatch watch = loop.watch(fds[0], platform::FdEvents::Readable,
                                         [&](platform::FdEvents ready) { reports.push_back(ready); });
    ASSERT_TRUE(watch.isActive());
    LogCapture capture;
    ::close(fds[0]);  // a misuse: the descriptor goes before its watch

    loop.runUntilIdle();
    loop.advance(1);
    // The closed descriptor is reported once, as Error, and the watch ends. The later advance
    // reports nothing more.
    EXPECT_EQ(reports, std::vector<platform::FdEvents>{platform::FdEvents::Error});
    EXPECT_FALSE(watch.isActive());
    // The closing is logged as well as reported to the callback.
    EXPECT_TRUE(capture.contains("was closed while watched"));
    ::close(fds[1]);
}
