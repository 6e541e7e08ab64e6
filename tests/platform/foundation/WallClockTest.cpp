/*
 * Tests the wall (calendar) time of the clocks apart from their monotonic now(). A ManualClock's
 * wall time starts at 0, can be set to any value, and moves forward with the run loop by the same
 * amounts as now(). Setting it never moves now() or timers scheduled on the loop. SystemClock's
 * wall time follows std::chrono::system_clock, and the test environment's clock is a settable
 * ManualClock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using platform::ManualClock;
using platform::RunLoop;
using platform::SystemClock;

TEST(WallClock, ManualWallTimeIsSetByTheTestAndMovesWithTheLoop) {
    ManualClock clock;
    RunLoop loop(clock);
    EXPECT_EQ(clock.wallTime(), 0);

    // Advancing the loop moves both readings, so wall time goes from 0 to 2.5.
    loop.advance(2.5);
    EXPECT_EQ(clock.wallTime(), 2.5);

    clock.setWallTime(1797237237);  // 2026-12-14 08:33:57 UTC
    EXPECT_EQ(clock.now(), 2.5);
    loop.advance(0.25);
    EXPECT_EQ(clock.wallTime(), 1797237237.25);
    EXPECT_EQ(clock.now(), 2.75);

    // The calendar may be put back; the monotonic time and what is due on it are not touched.
    int ran = 0;
    loop.after(1, [&] { ++ran; });
    clock.setWallTime(951868799);  // 2000-02-29 23:59:59 UTC
    EXPECT_EQ(clock.wallTime(), 951868799);
    EXPECT_EQ(clock.now(), 2.75);
    EXPECT_EQ(ran, 0);
    loop.advance(1);
    EXPECT_EQ(ran, 1);
    // The timer fired on monotonic time, and wall time advanced by the same second: 951868799 + 1
    // = 951868800.
    EXPECT_EQ(clock.wallTime(), 951868800);
}

TEST(WallClock, SystemWallTimeIsTheCalendarTime) {
    SystemClock clock;
    // The clock's reading is taken between two system_clock readings, so it must fall between
    // them.
    const double before =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const double wall = clock.wallTime();
    const double after =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, wall);
    EXPECT_LE(wall, after);
    // Not the monotonic reading: the calendar is past 2020-01-01 00:00:00 UTC.
    EXPECT_GT(wall, 1577836800);
}

TEST(WallClock, TestEnvironmentClockIsManualWithASettableCalendar) {
    testsupport::TestEnvironment environment;
    ManualClock* clock = environment.env().manualClock();
    ASSERT_NE(clock, nullptr);
    clock->setWallTime(1797237237);
    // The environment advances its manual clock, so wall time moves from 1797237237 to 1797237240.
    environment.advance(3);
    EXPECT_EQ(environment.env().clock().wallTime(), 1797237240);
}
