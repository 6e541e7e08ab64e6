/*
 * Drives tap and pan recognizers through GestureDriver and checks what their targets see.
 * GestureDriver::tap and pan feed one recognizer directly. simulateTap hit-tests a view tree and
 * reports the hit view, the recognizers that fired and whether the touch still reached the view.
 * AnsweringDelegate returns scripted optional answers, where nullopt behaves as no answer, and
 * counts how often it is asked whether to begin. The tests cover coordinate conversion, the rule
 * that the deepest recognizer wins and its exceptions, weak owners and delegates, and recognizers
 * that are removed, disabled or lose their view mid-gesture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureDriver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/GestureStateName.h"

using namespace platform;

namespace {

class AnsweringDelegate : public GestureRecognizerDelegate {
public:
    std::optional<bool> shouldBegin;
    std::optional<bool> simultaneous;
    // Counts only shouldBegin queries, so tests can tell whether a recognizer was consulted at
    // all.
    int asked = 0;
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override {
        ++asked;
        return shouldBegin;
    }
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                           GestureRecognizer&) override {
        return simultaneous;
    }
};

using testsupport::name;

}  // namespace

TEST(TapGesture, TapRunsTargetsOnceWithTheLocation) {
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto view = View::make(Rect(20, 40, 100, 60));
    window->addSubview(view);
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::vector<std::string> seen;
    tap->addTarget([&](GestureRecognizer& sender) {
        // Converts the touch into view's own coordinates, whatever view the touch went through.
        const Point at = sender.locationInView(view.get());
        seen.push_back(std::string(name(sender.state())) + " " + std::to_string(int(at.x)) + "," +
                       std::to_string(int(at.y)));
    });
    view->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), view.get());
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);

    // Driving the recognizer directly puts the touch at the centre of its view: a 100 by 60 view
    // gives 50,30, and targets see the Ended state.
    EXPECT_TRUE(GestureDriver::tap(*tap));
    EXPECT_EQ(seen, std::vector<std::string>{"ended 50,30"});
    EXPECT_EQ(tap->state(), GestureState::Ended);

    // Window point 30,45 lands in the view placed at 20,40, giving the local point 10,5; the
    // recognized tap keeps the touch from the view.
    auto outcome = GestureDriver::simulateTap(*window, Point{30, 45});
    EXPECT_EQ(outcome.hitView, view.get());
    EXPECT_EQ(outcome.recognized, std::vector<GestureRecognizer*>{tap.get()});
    EXPECT_FALSE(outcome.deliveredToView);
    EXPECT_EQ(seen.back(), "ended 10,5");
    // A null view means window coordinates, so the raw point comes back.
    EXPECT_EQ(tap->locationInView(nullptr), (Point{30, 45}));
}

TEST(TapGesture, NumberOfTapsMustMatch) {
    auto view = View::make(Rect(0, 0, 50, 50));
    auto tap = std::make_shared<TapGestureRecognizer>();
    int calls = 0;
    tap->addTarget([&](GestureRecognizer&) { ++calls; });
    tap->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(tap);

    // One tap where two are required fails the recognizer without running its target.
    EXPECT_TRUE(GestureDriver::simulateTap(*view, Point{5, 5}, 1).recognized.empty());
    EXPECT_EQ(tap->state(), GestureState::Failed);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(GestureDriver::simulateTap(*view, Point{5, 5}, 2).recognized.size(), 1u);
    EXPECT_TRUE(GestureDriver::tap(*tap));  // taps as often as asked
    // One call from the two-tap simulation plus one from tap() makes two.
    EXPECT_EQ(calls, 2);
}

// Whether a tap on a subview reaches the recognisers of the view chain, and the view itself.
struct TapChainCase {
    const char* name;
    std::optional<bool> innerShouldBegin;  // the delegate's answer for the inner recogniser
    // The delegate's answer on whether the inner recognizer may fire together with the outer one.
    std::optional<bool> simultaneous;
    bool innerEnabled;
    // When false, a recognized tap still lets the touch through to the view.
    bool innerCancelsTouches;
    bool innerFires;
    bool outerFires;
    // The expected deliveredToView of the simulated tap.
    bool delivered;
};

// Lets gtest print a case by its name in test output.
void PrintTo(const TapChainCase& c, std::ostream* out) {
    *out << c.name;
}

class TapChain : public ::testing::TestWithParam<TapChainCase> {};

TEST_P(TapChain, DeepestRecognizerWinsUnlessRefusedOrSimultaneous) {
    const TapChainCase& c = GetParam();
    auto root = View::make(Rect(0, 0, 200, 200));
    auto inner = View::make(Rect(10, 10, 50, 50));
    root->addSubview(inner);
    auto delegate = std::make_shared<AnsweringDelegate>();
    delegate->shouldBegin = c.innerShouldBegin;
    delegate->simultaneous = c.simultaneous;
    int innerCalls = 0;
    int outerCalls = 0;
    auto innerTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++innerCalls; });
    innerTap->setDelegate(delegate);
    innerTap->setEnabled(c.innerEnabled);
    innerTap->setCancelsTouchesInView(c.innerCancelsTouches);
    inner->addGestureRecognizer(innerTap);
    auto outerTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++outerCalls; });
    root->addGestureRecognizer(outerTap);

    // The point 20,20 falls inside inner, which spans 10,10 to 60,60, so inner's recognizer is
    // offered the tap before root's.
    const auto outcome = GestureDriver::simulateTap(*root, Point{20, 20});
    EXPECT_EQ(outcome.hitView, inner.get());
    EXPECT_EQ(innerCalls, c.innerFires ? 1 : 0);
    EXPECT_EQ(outerCalls, c.outerFires ? 1 : 0);
    EXPECT_EQ(outcome.deliveredToView, c.delivered);
    // Only a refusal from an enabled recognizer must leave it Failed; a disabled one is skipped
    // and its state is not checked.
    if (c.innerShouldBegin == false && c.innerEnabled) {
        EXPECT_EQ(innerTap->state(), GestureState::Failed);
    }
}

// Root's recognizer fires only when inner's is refused or disabled, or when the delegate allows
// both; the view receives the touch only in KeepsTouches, where the winner does not cancel
// touches.
INSTANTIATE_TEST_SUITE_P(
    Gesture, TapChain,
    ::testing::Values(
        TapChainCase{"DeepestWins", std::nullopt, std::nullopt, true, true, true, false, false},
        TapChainCase{"DelegateSaysYes", true, std::nullopt, true, true, true, false, false},
        TapChainCase{"RefusedFallsToOuter", false, std::nullopt, true, true, false, true, false},
        TapChainCase{"DisabledSkipped", std::nullopt, std::nullopt, false, true, false, true, false},
        TapChainCase{"Simultaneous", std::nullopt, true, true, true, true, true, false},
        TapChainCase{"KeepsTouches", std::nullopt, std::nullopt, true, false, true, false, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(TapGesture, RefusedOrUnrecognisedTapReachesTheView) {
    auto root = View::make(Rect(0, 0, 100, 100));
    auto tap = std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) { FAIL() << "must not run"; });
    auto delegate = std::make_shared<AnsweringDelegate>();
    delegate->shouldBegin = false;
    tap->setDelegate(delegate);
    root->addGestureRecognizer(tap);
    // The refused recognizer never fires, so nothing claims the touch and the view receives it;
    // the delegate was asked once.
    auto outcome = GestureDriver::simulateTap(*root, Point{1, 1});
    EXPECT_TRUE(outcome.recognized.empty());
    EXPECT_TRUE(outcome.deliveredToView);
    EXPECT_EQ(delegate->asked, 1);
    // Driving it directly asks the delegate again, which is the second query counted below.
    EXPECT_FALSE(GestureDriver::tap(*tap));

    // Outside every view nothing is hit and nothing is asked.
    outcome = GestureDriver::simulateTap(*root, Point{500, 1});
    // A point outside root hits nothing, so no recognizer consults the delegate and asked stays at
    // 2.
    EXPECT_EQ(outcome.hitView, nullptr);
    EXPECT_EQ(delegate->asked, 2);
}

TEST(TapGesture, TargetsFollowTheirOwnersAndDelegateIsWeak) {
    auto view = View::make(Rect(0, 0, 10, 10));
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto owner = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    int ownerCalls = 0;
    int otherCalls = 0;
    // Targets added with an owner are keyed by the owner's address for removeTarget and are
    // skipped once the owner is destroyed.
    tap->addTarget(owner, [&](GestureRecognizer&) { ++ownerCalls; });
    tap->addTarget(other, [&](GestureRecognizer&) { ++otherCalls; });
    view->addGestureRecognizer(tap);
    GestureDriver::tap(*tap);
    tap->removeTarget(other.get());
    GestureDriver::tap(*tap);
    EXPECT_EQ(ownerCalls, 2);
    EXPECT_EQ(otherCalls, 1);

    owner.reset();  // a target whose owner is gone never runs
    GestureDriver::tap(*tap);
    EXPECT_EQ(ownerCalls, 2);

    auto delegate = std::make_shared<AnsweringDelegate>();
    delegate->shouldBegin = false;
    // A false answer makes GestureDriver::tap report false.
    tap->setDelegate(delegate);
    EXPECT_FALSE(GestureDriver::tap(*tap));
    delegate.reset();  // the delegate is not kept: the tap begins again
    EXPECT_TRUE(GestureDriver::tap(*tap));
}

TEST(TapGesture, RemovalAndViewDeathDetachTheRecognizer) {
    auto view = View::make(Rect(0, 0, 10, 10));
    auto tap = std::make_shared<TapGestureRecognizer>();
    int calls = 0;
    tap->addTarget([&](GestureRecognizer&) { ++calls; });
    view->addGestureRecognizer(tap);
    // Removal clears the recognizer's view, and a recognizer with no view can be neither driven
    // nor hit.
    view->removeGestureRecognizer(*tap);
    EXPECT_EQ(tap->view(), nullptr);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_FALSE(GestureDriver::tap(*tap));
    EXPECT_TRUE(GestureDriver::simulateTap(*view, Point{1, 1}).recognized.empty());
    EXPECT_EQ(calls, 0);

    // Adding it to another view moves it.
    auto other = View::make(Rect(0, 0, 10, 10));
    view->addGestureRecognizer(tap);
    // Adding it to a second view takes it off the first.
    other->addGestureRecognizer(tap);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_EQ(tap->view(), other.get());

    // Destroying the view clears the recognizer's view pointer; the recognizer survives but no
    // longer fires.
    other.reset();
    EXPECT_EQ(tap->view(), nullptr);
    EXPECT_FALSE(GestureDriver::tap(*tap));

    // A target may take its own recogniser off its view.
    auto host = View::make(Rect(0, 0, 10, 10));
    auto once = std::make_shared<TapGestureRecognizer>();
    once->addTarget([&](GestureRecognizer& sender) { host->removeGestureRecognizer(sender); });
    host->addGestureRecognizer(once);
    std::weak_ptr<TapGestureRecognizer> weak = once;
    once.reset();
    // After once.reset() the host's list holds the only owning reference, and the shared_ptr from
    // weak.lock() lives until the end of this statement. The recognizer therefore outlives its own
    // target's removal and the tap still reports true. Once that temporary is gone, nothing holds
    // the recognizer.
    EXPECT_TRUE(GestureDriver::tap(*weak.lock()));
    EXPECT_TRUE(weak.expired());
}

TEST(PanGesture, SequenceReportsTranslationsAndVelocity) {
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto view = View::make(Rect(0, 100, 320, 200));
    window->addSubview(view);
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<std::string> seen;
    pan->addTarget([&](GestureRecognizer& sender) {
        auto& p = static_cast<PanGestureRecognizer&>(sender);
        const Point t = p.translationInView(view.get());
        const Point v = p.velocityInView(view.get());
        const Point at = p.locationInView(view.get());
        seen.push_back(std::string(name(p.state())) + " t=" + std::to_string(int(t.x)) + "," +
                       std::to_string(int(t.y)) + " v=" + std::to_string(int(v.x)) +
                       " at=" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    });
    view->addGestureRecognizer(pan);

    // Steps are translations from the start point 100,50 in view coordinates, so each location is
    // start plus translation; the first step begins, later ones change, and the end repeats the
    // last values with the given velocity.
    EXPECT_TRUE(GestureDriver::pan(*pan, {{10, 0}, {30, 5}, {60, 5}}, Point{800, 0}, Point{100, 50}));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"began t=10,0 v=800 at=110,50", "changed t=30,5 v=800 at=130,55",
                                        "changed t=60,5 v=800 at=160,55", "ended t=60,5 v=800 at=160,55"}));
    EXPECT_EQ(pan->state(), GestureState::Ended);
}

TEST(PanGesture, SetTranslationRebasesLaterSteps) {
    auto view = View::make(Rect(0, 0, 300, 300));
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<double> xs;
    pan->addTarget([&](GestureRecognizer& sender) {
        auto& p = static_cast<PanGestureRecognizer&>(sender);
        xs.push_back(p.translationInView(nullptr).x);
        // Resetting the translation to zero in each callback makes the next report only the latest
        // step: 5, 12 - 5 = 7, 20 - 12 = 8.
        p.setTranslation(Point{}, nullptr);
    });
    view->addGestureRecognizer(pan);
    GestureDriver::pan(*pan, {{5, 0}, {12, 0}, {20, 0}}, Point{});
    EXPECT_EQ(xs, (std::vector<double>{5, 7, 8, 0}));  // nothing moved before the lift
}

TEST(PanGesture, RefusedDisabledAndCancelled) {
    auto view = View::make(Rect(0, 0, 300, 300));
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<std::string> seen;
    pan->addTarget([&](GestureRecognizer& sender) { seen.push_back(name(sender.state())); });
    view->addGestureRecognizer(pan);

    auto delegate = std::make_shared<AnsweringDelegate>();
    delegate->shouldBegin = false;
    pan->setDelegate(delegate);
    // A refusal fails the pan before any target runs, and pan() reports false.
    EXPECT_FALSE(GestureDriver::pan(*pan, {{10, 0}, {20, 0}}, Point{}));
    EXPECT_EQ(pan->state(), GestureState::Failed);
    EXPECT_TRUE(seen.empty());

    delegate->shouldBegin = true;
    pan->setEnabled(false);
    // A disabled recognizer ignores the drag entirely.
    EXPECT_FALSE(GestureDriver::pan(*pan, {{10, 0}}, Point{}));
    EXPECT_TRUE(seen.empty());

    // Disabling it mid-gesture cancels it; the rest of the drag is ignored.
    pan->setEnabled(true);
    pan->addTarget([&](GestureRecognizer& sender) {
        if (sender.state() == GestureState::Changed) {
            sender.setEnabled(false);
        }
    });
    // The target disables the pan on the first Changed, so the next callback is Cancelled and the
    // third step produces nothing; pan() still returns true because the pan began.
    EXPECT_TRUE(GestureDriver::pan(*pan, {{1, 0}, {2, 0}, {3, 0}}, Point{}));
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "changed", "cancelled"}));
    EXPECT_EQ(pan->state(), GestureState::Cancelled);

    // Taken off its view mid-gesture, it ends quietly.
    seen.clear();
    auto quiet = std::make_shared<PanGestureRecognizer>();
    quiet->addTarget([&](GestureRecognizer& sender) {
        seen.push_back(name(sender.state()));
        view->removeGestureRecognizer(sender);
    });
    view->addGestureRecognizer(quiet);
    // The target removes the pan during Began, so Changed and Ended never arrive; pan() still
    // returns true.
    EXPECT_TRUE(GestureDriver::pan(*quiet, {{1, 0}, {2, 0}}, Point{}));
    EXPECT_EQ(seen, std::vector<std::string>{"began"});
}
