/*
 * Checks Animation::animate against the test environment's clock and run loop. The block's
 * property changes take effect at once. The completion runs with true after delay plus duration,
 * or with false as soon as the animation is interrupted. An interruption comes from a later
 * animation of the same property on the same view or from a direct set of that property, and
 * runningCount counts the animations not yet completed. lastAnimation reads a record of each
 * property's last change, and without an environment the block and completion both run inside the
 * call.
 */
#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// The finished flags a completion was called with, in order.
struct Completions {
    std::vector<bool> calls;
    // The lambda captures this, so the Completions must outlive every animation it is handed.
    Animation::Completion record() {
        return [this](bool finished) { calls.push_back(finished); };
    }
};

class AnimationTest : public testsupport::EnvironmentTest {
protected:
    void advance(double seconds) { environment_.advance(seconds); }
    double now() { return environment_.env().clock().now(); }
    std::shared_ptr<View> view_ = View::make(Rect(0, 0, 100, 50));
};

}  // namespace

TEST_F(AnimationTest, ModelValuesAreInPlaceAtOnceAndCompletionRunsAfterDelayAndDuration) {
    Completions done;
    Animation::animate(
        0.3, 0.2, AnimationCurve::EaseOut,
        [&] {
            view_->setFrame(Rect(10, 20, 100, 50));
            view_->setAlpha(0.5);
        },
        done.record());
    // The model values are final before any time passes; only the completion waits.
    EXPECT_EQ(view_->frame(), Rect(10, 20, 100, 50));
    EXPECT_EQ(view_->alpha(), 0.5);
    EXPECT_TRUE(Animation::isAnimating(*view_, AnimatedProperty::Frame));

    // Delay 0.2 plus duration 0.3 puts the completion at 0.5, so 0.49 is not yet enough.
    advance(0.49);
    EXPECT_TRUE(done.calls.empty());
    advance(0.01);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    EXPECT_FALSE(Animation::isAnimating(*view_, AnimatedProperty::Frame));
    // The completion runs only once, however much time passes.
    advance(5);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurnAndAnEmptyBlockStillCompletesOnTime) {
    Completions zero;
    Animation::animate(
        0, [&] { view_->setAlpha(0); }, zero.record());
    EXPECT_TRUE(zero.calls.empty());  // never inside the call
    // A zero-duration animation completes on the next loop turn.
    environment_.loop().runUntilIdle();
    EXPECT_EQ(zero.calls, std::vector<bool>{true});

    Completions empty;
    Animation::animate(
        0.6, [] {}, empty.record());
    // An empty block still waits its full 0.6 seconds.
    advance(0.59);
    EXPECT_TRUE(empty.calls.empty());
    advance(0.01);
    EXPECT_EQ(empty.calls, std::vector<bool>{true});
}

TEST_F(AnimationTest, RecordsTheLastAnimationOfEachProperty) {
    EXPECT_FALSE(Animation::lastAnimation(*view_, AnimatedProperty::Frame));
    // Moves the clock to 1 so the record's time can be checked below.
    advance(1);
    Animation::animate(0.2, 0.1, AnimationCurve::EaseOut, [&] { view_->setFrame(Rect(0, 100, 100, 50)); },
                       {});
    auto record = Animation::lastAnimation(*view_, AnimatedProperty::Frame);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->animated);
    EXPECT_EQ(record->duration, 0.2);
    EXPECT_EQ(record->delay, 0.1);
    EXPECT_EQ(record->curve, AnimationCurve::EaseOut);
    // from is the frame as it was before the block ran.
    EXPECT_EQ(std::get<Rect>(record->from), Rect(0, 0, 100, 50));
    EXPECT_EQ(std::get<Rect>(record->to), Rect(0, 100, 100, 50));
    EXPECT_EQ(record->time, 1);
    // Only properties that were changed get a record.
    EXPECT_FALSE(Animation::lastAnimation(*view_, AnimatedProperty::Alpha));

    // Setting it twice in one block is one animation, from the first old value to the last new one.
    Animation::animate(0.4, [&] {
        view_->setAlpha(0.5);
        view_->setAlpha(0.2);
    });
    record = Animation::lastAnimation(*view_, AnimatedProperty::Alpha);
    ASSERT_TRUE(record);
    EXPECT_EQ(std::get<double>(record->from), 1);
    EXPECT_EQ(std::get<double>(record->to), 0.2);

    // A later direct set shows the last change was not animated.
    advance(1);
    // A direct set one second later replaces the record with an unanimated one of duration 0.
    view_->setFrame(Rect(0, 0, 10, 10));
    record = Animation::lastAnimation(*view_, AnimatedProperty::Frame);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->animated);
    EXPECT_EQ(record->duration, 0);
    EXPECT_EQ(std::get<Rect>(record->to), Rect(0, 0, 10, 10));
}

TEST_F(AnimationTest, ALaterAnimationOfTheSamePropertyInterruptsOnce) {
    Completions first;
    Completions second;
    Animation::animate(
        1,
        [&] {
            view_->setCenter(Point{10, 10});
        },
        first.record());
    // Halfway through the first animation.
    advance(0.5);
    Animation::animate(
        1,
        [&] {
            view_->setCenter(Point{20, 20});
        },
        [&](bool finished) {
            // The earlier completion has run by the time anything later does.
            EXPECT_EQ(first.calls, std::vector<bool>{false});
            second.calls.push_back(finished);
        });
    // The first completion has already run with false by this point.
    EXPECT_EQ(first.calls, std::vector<bool>{false});  // at that moment, before animate returns
    EXPECT_EQ(view_->center(), (Point{20, 20}));
    advance(5);
    EXPECT_EQ(first.calls, std::vector<bool>{false});  // never again when its time comes
    EXPECT_EQ(second.calls, std::vector<bool>{true});
}

TEST_F(AnimationTest, TheRunningCountFollowsTheAnimationsUntilTheirCompletion) {
    EXPECT_EQ(Animation::runningCount(), 0u);
    Animation::animate(0.3, [&] { view_->setAlpha(0.5); });
    // This one ends at 0.5 + 0.2 = 0.7, while the alpha animation ends at 0.3.
    Animation::animate(0.2, 0.5, AnimationCurve::Linear, [&] { view_->setCenter(Point{5, 5}); });
    EXPECT_EQ(Animation::runningCount(), 2u);
    advance(0.3);
    // At 0.3 only the alpha animation has finished.
    EXPECT_EQ(Animation::runningCount(), 1u);
    // A later animation of the same property takes the place of the one it interrupts.
    Animation::animate(1, [&] { view_->setCenter(Point{9, 9}); });
    EXPECT_EQ(Animation::runningCount(), 1u);
    advance(1);
    // The new centre animation began at 0.3 and lasts 1, so it ends at 1.3, which this advance
    // reaches.
    EXPECT_EQ(Animation::runningCount(), 0u);
}

TEST_F(AnimationTest, OtherPropertiesAndOtherViewsDoNotInterrupt) {
    auto other = View::make(Rect(0, 0, 10, 10));
    Completions done;
    Animation::animate(
        1, [&] { view_->setAlpha(0.5); }, done.record());
    Completions frameDone;
    Animation::animate(
        1, [&] { view_->setFrame(Rect(1, 1, 1, 1)); }, frameDone.record());
    Animation::animate(1, [&] { other->setAlpha(0.1); });
    // A direct set on the other view ends only that view's animation.
    other->setAlpha(0.3);
    // No animation covers the background colour, so this set interrupts nothing.
    view_->setBackgroundColor(Color::black());
    view_->setAlpha(0.5);                 // the same value again ends nothing
    view_->setBounds(Rect(0, 30, 1, 1));  // scrolling is no part of the frame
    EXPECT_TRUE(done.calls.empty());
    EXPECT_TRUE(frameDone.calls.empty());
    advance(1);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    EXPECT_EQ(frameDone.calls, std::vector<bool>{true});
}

// A direct set of a property ends the animation of that property, and of the frame when the
// property is part of it; an animation touching several properties ends when any one is set.
struct DirectSetCase {
    // Names the generated test.
    const char* name;
    // Runs inside the animation block.
    void (*animate)(View&);
    // Runs as a direct set right after the animation is started.
    void (*set)(View&);
};

// Lets gtest print a case by its name.
void PrintTo(const DirectSetCase& c, std::ostream* out) {
    *out << c.name;
}

class DirectSetInterrupts : public AnimationTest, public ::testing::WithParamInterface<DirectSetCase> {};

TEST_P(DirectSetInterrupts, CompletionRunsFalseAtOnceAndOnlyOnce) {
    Completions done;
    Animation::animate(
        0.3, [&] { GetParam().animate(*view_); }, done.record());
    GetParam().set(*view_);
    // The completion runs with false at once, inside the direct set.
    EXPECT_EQ(done.calls, std::vector<bool>{false});
    // Later sets and the passing of time must not call the completion again.
    view_->setFrame(Rect(7, 7, 7, 7));
    view_->setAlpha(0.7);
    advance(1);
    EXPECT_EQ(done.calls, std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(
    Animation, DirectSetInterrupts,
    ::testing::Values(DirectSetCase{"Frame", [](View& v) { v.setFrame(Rect(0, 50, 100, 50)); },
                                    [](View& v) { v.setFrame(Rect(0, 60, 100, 50)); }},
                      DirectSetCase{"CenterEndsFrame", [](View& v) { v.setFrame(Rect(0, 50, 100, 50)); },
                                    [](View& v) {
                                        // The centre is part of the frame, so setting it ends the
                                        // frame animation.
                                        v.setCenter(Point{1, 1});
                                    }},
                      DirectSetCase{"FrameEndsBounds", [](View& v) { v.setBounds(Rect(0, 0, 10, 10)); },
                                    [](View& v) { v.setFrame(Rect(0, 0, 20, 20)); }},
                      DirectSetCase{"Alpha", [](View& v) { v.setAlpha(0); }, [](View& v) { v.setAlpha(1); }},
                      DirectSetCase{"BackgroundColor", [](View& v) { v.setBackgroundColor(Color::black()); },
                                    [](View& v) { v.setBackgroundColor(std::nullopt); }},
                      DirectSetCase{"Hidden", [](View& v) { v.setHidden(true); },
                                    [](View& v) { v.setHidden(false); }},
                      DirectSetCase{"AnyOfSeveral",
                                    [](View& v) {
                                        v.setAlpha(0.2);
                                        v.setCenter(Point{5, 5});
                                    },
                                    [](View& v) { v.setAlpha(0.9); }},
                      DirectSetCase{"WithoutAnimation", [](View& v) { v.setAlpha(0); },
                                    [](View& v) {
                                        Animation::animate(1, [&] {
                                            // A set inside performWithoutAnimation counts as a
                                            // direct set even inside an animate block.
                                            Animation::performWithoutAnimation([&] { v.setAlpha(1); });
                                        });
                                    }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(AnimationTest, ChainedAnimationInsideACompletion) {
    std::vector<std::string> steps;
    Animation::animate(
        0.3, [&] { view_->setFrame(Rect(0, 100, 100, 50)); },
        [&](bool finished) {
            steps.push_back(finished ? "first done" : "first interrupted");
            // Started from within the first completion, at 0.3.
            Animation::animate(
                0.2, [&] { view_->setFrame(Rect(0, 200, 100, 50)); },
                [&](bool again) { steps.push_back(again ? "second done" : "second interrupted"); });
        });
    advance(0.3);
    EXPECT_EQ(steps, std::vector<std::string>{"first done"});
    // The second block has already run, so the frame holds the second target.
    EXPECT_EQ(view_->frame(), Rect(0, 200, 100, 50));
    auto record = Animation::lastAnimation(*view_, AnimatedProperty::Frame);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->duration, 0.2);
    // The second animation starts from the first one's target.
    EXPECT_EQ(std::get<Rect>(record->from), Rect(0, 100, 100, 50));
    advance(0.2);
    EXPECT_EQ(steps, (std::vector<std::string>{"first done", "second done"}));
}

TEST_F(AnimationTest, NestedAnimationsOwnTheirOwnChanges) {
    Completions outer;
    Completions inner;
    Animation::animate(
        1,
        [&] {
            view_->setAlpha(0.5);
            Animation::animate(
                0.25,
                [&] {
                    view_->setCenter(Point{3, 3});
                },
                inner.record());
            // Set after the inner call returns, so it belongs to the outer block with duration 1.
            view_->setHidden(true);
        },
        outer.record());
    EXPECT_EQ(Animation::lastAnimation(*view_, AnimatedProperty::Center)->duration, 0.25);
    EXPECT_EQ(Animation::lastAnimation(*view_, AnimatedProperty::Hidden)->duration, 1);
    // The inner animation ends at 0.25 and the outer one at 1.
    advance(0.25);
    EXPECT_EQ(inner.calls, std::vector<bool>{true});
    EXPECT_TRUE(outer.calls.empty());
    advance(0.75);
    EXPECT_EQ(outer.calls, std::vector<bool>{true});

    // An inner animation taking a property of the outer one ends it, after the outer block.
    Completions taken;
    Animation::animate(
        1,
        [&] {
            view_->setAlpha(0.1);
            // The inner animation takes over alpha from the outer one.
            Animation::animate(0.5, [&] { view_->setAlpha(0.2); });
            EXPECT_TRUE(taken.calls.empty());  // not in the middle of a block
            view_->setAlpha(0.3);
        },
        taken.record());
    // The interruption is reported after the outer block has ended and before animate returns.
    EXPECT_EQ(taken.calls, std::vector<bool>{false});
    // The last value set in the block wins.
    EXPECT_EQ(view_->alpha(), 0.3);
    advance(2);
    EXPECT_EQ(taken.calls, std::vector<bool>{false});
}

TEST_F(AnimationTest, CompletionRunsWhenItsViewIsGoneAndKeepsNothingAlive) {
    Completions done;
    std::weak_ptr<View> weak = view_;
    Animation::animate(
        0.3, [&] { view_->setAlpha(0); }, done.record());
    view_.reset();
    EXPECT_TRUE(weak.expired());
    auto next = View::make(Rect(0, 0, 1, 1));  // may take the old address
    next->setAlpha(0.4);
    advance(0.3);
    // The completion still runs with true after the view has been destroyed.
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    // next has no alpha record, so the dead view's record is not found through a reused address.
    EXPECT_FALSE(Animation::lastAnimation(*next, AnimatedProperty::Alpha));
}

TEST_F(AnimationTest, ThrowingBlockOrCompletionIsLoggedAndContained) {
    // Collects the log messages, so the test can check that both throws were logged.
    LogCapture log;
    Completions done;
    Animation::animate(
        0.1,
        [&] {
            view_->setAlpha(0.5);
            throw std::runtime_error("block broke");
        },
        done.record());
    Animation::animate(
        0.1, [] {}, [](bool) { throw std::runtime_error("completion broke"); });
    advance(0.1);
    // The block threw after setting alpha, yet the animation still completed with true.
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    EXPECT_TRUE(log.contains("block broke"));
    EXPECT_TRUE(log.contains("completion broke"));
}

TEST(AnimationWithoutEnvironment, RunsBlockAndCompletionAtOnce) {
    // A plain TEST runs without an app environment.
    ASSERT_FALSE(AppEnvironment::exists());
    auto view = View::make(Rect(0, 0, 10, 10));
    std::vector<bool> calls;
    Animation::animate(
        0.5, 0.5, AnimationCurve::Linear, [&] { view->setAlpha(0.25); },
        [&](bool finished) { calls.push_back(finished); });
    EXPECT_EQ(view->alpha(), 0.25);
    // Without an environment the completion has already run with true by the time animate returns.
    EXPECT_EQ(calls, std::vector<bool>{true});
    // No record is kept without an environment.
    EXPECT_FALSE(Animation::lastAnimation(*view, AnimatedProperty::Alpha));
    Animation::performWithoutAnimation([&] { view->setAlpha(1); });
    EXPECT_EQ(view->alpha(), 1);
}
