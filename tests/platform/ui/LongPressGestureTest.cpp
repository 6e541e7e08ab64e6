/*
 * Tests LongPressGestureRecognizer driven by the environment's clock. A press begins only once the
 * finger stays within allowableMovement of its starting point for minimumPressDuration. Refusal,
 * disabling, removal or cancellation beforehand makes it fail with no target call. After it
 * begins, movement is free and a cancel reports "cancelled". The fixture records every target call
 * as the state name plus the touch point in the view's coordinates.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/GestureStateName.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class RefusingDelegate : public GestureRecognizerDelegate {
public:
    int asked = 0;
    // Counts each time it is asked and always refuses, so a recognised press should go straight to
    // Failed.
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override {
        ++asked;
        return false;
    }
};

using testsupport::name;

// A 100 x 60 view at (20, 40) in a window, its middle at (50, 30) in its own coordinates; every
// target call is written down as "state x,y" in the view's coordinates.
class LongPressTest : public testsupport::EnvironmentTest {
protected:
    LongPressTest() {
        window->addSubview(view);
        press->addTarget([this](GestureRecognizer& sender) {
            // Window points are converted by subtracting the view's origin (20, 40). For example,
            // window (30, 45) becomes (10, 5).
            const Point at = sender.locationInView(view.get());
            seen.push_back(std::string(name(sender.state())) + " " + std::to_string(int(at.x)) + "," +
                           std::to_string(int(at.y)));
        });
        view->addGestureRecognizer(press);
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<View> view = View::make(Rect(20, 40, 100, 60));
    std::shared_ptr<LongPressGestureRecognizer> press = std::make_shared<LongPressGestureRecognizer>();
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(LongPressTest, PressesThatAreHeldShortMovedOrCancelled) {
    using Move = GestureDriver::PressMove;
    using End = GestureDriver::PressEnd;
    struct Case {
        const char* name;
        double minimumDuration;
        std::vector<Move> moves;
        double endAfter;
        End end;
        bool began;
        std::vector<std::string> seen;
        GestureState last;
    };
    // Each move is {delay, offset from the starting point}, and endAfter is further time after the
    // last move. With the default allowable movement of 10, offset (6, 8) is exactly 10 and
    // allowed, while (8, 8) is about 11.3 and fails. A move 20 away fails even if it comes back
    // before the duration. Once begun at 0.5 s, the moves at 0.6 s report as "changed", even at y
    // 120, outside the 60-high view.
    const std::vector<Case> cases = {
        {"held for the default 0.5 s",
         0.5,
         {},
         0.5,
         End::Lift,
         true,
         {"began 50,30", "ended 50,30"},
         GestureState::Ended},
        {"lifted at 0.49 s", 0.5, {}, 0.49, End::Lift, false, {}, GestureState::Failed},
        {"lifted at once", 0.5, {}, 0, End::Lift, false, {}, GestureState::Failed},
        {"moves freely once recognised",
         0.5,
         {{0.6, {30, 0}}, {0.1, {30, 90}}},
         0,
         End::Lift,
         true,
         {"began 50,30", "changed 80,30", "changed 80,120", "ended 80,120"},
         GestureState::Ended},
        {"a 10-point wobble is allowed",
         0.5,
         {{0.2, {6, 8}}},
         0.3,
         End::Lift,
         true,
         {"began 56,38", "ended 56,38"},
         GestureState::Ended},
        {"moved 11.3 points first", 0.5, {{0.2, {8, 8}}}, 1, End::Lift, false, {}, GestureState::Failed},
        {"moved away and back first",
         0.5,
         {{0.1, {0, 20}}, {0.1, {0, 0}}},
         1,
         End::Lift,
         false,
         {},
         GestureState::Failed},
        {"cancelled while held", 0.5, {}, 0.3, End::Cancel, false, {}, GestureState::Failed},
        {"cancelled once recognised",
         0.5,
         {},
         0.6,
         End::Cancel,
         true,
         {"began 50,30", "cancelled 50,30"},
         GestureState::Cancelled},
        {"a 1 s press lifted at 0.9 s", 1, {}, 0.9, End::Lift, false, {}, GestureState::Failed},
        {"a 1 s press held 1 s",
         1,
         {},
         1,
         End::Lift,
         true,
         {"began 50,30", "ended 50,30"},
         GestureState::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        press->setMinimumPressDuration(c.minimumDuration);
        EXPECT_EQ(GestureDriver::press(*press, c.moves, c.endAfter, c.end), c.began);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(press->state(), c.last);
        // Nothing is left running: time going on changes nothing.
        environment_.advance(2);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(LongPressTest, BeginsExactlyAtTheMinimumDurationWhileTheFingerIsDown) {
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_EQ(press->allowableMovement(), 10);
    press->touchesBegan(Point{30, 45});  // window coordinates: (10, 5) in the view
    environment_.advance(0.499);
    EXPECT_EQ(press->state(), GestureState::Possible);
    EXPECT_TRUE(seen.empty());
    // The state is still Possible at 0.499 s, and the last 0.001 s reaches exactly 0.5, so
    // recognition happens at the boundary and not after it.
    environment_.advance(0.001);
    EXPECT_EQ(press->state(), GestureState::Began);
    EXPECT_EQ(seen, std::vector<std::string>{"began 10,5"});
    // Lifting at window (40, 45) reports (20, 5) in the view.
    press->touchesEnded(Point{40, 45});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 10,5", "ended 20,5"}));

    // The driver presses the view's middle, or where it is told.
    seen.clear();
    EXPECT_TRUE(GestureDriver::longPress(*press, 0.5, Point{5, 6}));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 5,6", "ended 5,6"}));
    // Holding for 0.4 s is shorter than the 0.5 s minimum.
    EXPECT_FALSE(GestureDriver::longPress(*press, 0.4));
    EXPECT_EQ(press->state(), GestureState::Failed);

    // Odd settings count as zero: a zero duration begins on the loop's next turn.
    press->setMinimumPressDuration(-1);
    // Negative values are clamped to 0.
    press->setAllowableMovement(-5);
    EXPECT_EQ(press->minimumPressDuration(), 0);
    EXPECT_EQ(press->allowableMovement(), 0);
    seen.clear();
    EXPECT_TRUE(GestureDriver::longPress(*press, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 50,30", "ended 50,30"}));
    press->setMinimumPressDuration(0.5);
    // With allowable movement now 0, a single point of movement at 0.1 s fails the press before
    // its 0.5 s are up.
    EXPECT_FALSE(GestureDriver::press(*press, {{0.1, {1, 0}}}, 1));
    EXPECT_EQ(press->state(), GestureState::Failed);
}

TEST_F(LongPressTest, RefusedDisabledOrDetachedPressesCallNoTarget) {
    auto refusing = std::make_shared<RefusingDelegate>();
    press->setDelegate(refusing);
    EXPECT_FALSE(GestureDriver::longPress(*press, 1));
    // The delegate is consulted exactly once, at the point the press would begin.
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(press->state(), GestureState::Failed);
    press->setDelegate({});

    press->setEnabled(false);
    EXPECT_FALSE(GestureDriver::longPress(*press, 1));
    EXPECT_EQ(press->state(), GestureState::Failed);
    press->setEnabled(true);

    // Disabled while the finger is down: the press fails when its time comes.
    press->touchesBegan(Point{70, 70});
    // The finger at window (70, 70) is the view's middle (50, 30).
    press->setEnabled(false);
    environment_.advance(1);
    EXPECT_EQ(press->state(), GestureState::Failed);
    press->setEnabled(true);

    // Disabled once recognised: cancelled.
    press->touchesBegan(Point{70, 70});
    environment_.advance(0.5);
    // Disabling a press after it has begun calls the target once more, with "cancelled" at the
    // same point.
    press->setEnabled(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 50,30", "cancelled 50,30"}));
    press->setEnabled(true);
    seen.clear();

    // Taken off its view while the finger is down.
    press->touchesBegan(Point{70, 70});
    view->removeGestureRecognizer(*press);
    environment_.advance(1);
    EXPECT_EQ(press->state(), GestureState::Failed);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(GestureDriver::longPress(*press, 1));

    // Gone while the finger is down: its timer goes with it.
    auto lost =
        std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("lost"); });
    view->addGestureRecognizer(lost);
    lost->touchesBegan(Point{70, 70});
    view->removeGestureRecognizer(*lost);
    // Dropping the last reference after removal must also drop its pending timer, so the "lost"
    // target is never called.
    lost.reset();
    environment_.advance(1);
    EXPECT_TRUE(seen.empty());
}

TEST(LongPressWithoutEnvironment, FailsWithoutALoopToTimeIt) {
    auto view = View::make(Rect(0, 0, 100, 100));
    auto press = std::make_shared<LongPressGestureRecognizer>();
    view->addGestureRecognizer(press);
    // With no environment there is no loop to time the press, so it fails as soon as the finger
    // goes down.
    press->touchesBegan(Point{50, 50});
    EXPECT_EQ(press->state(), GestureState::Failed);
    EXPECT_FALSE(GestureDriver::longPress(*press, 1));
}
