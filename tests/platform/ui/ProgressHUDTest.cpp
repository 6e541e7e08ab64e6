/*
 * Drives the progress HUD on the test environment's clock: shown in a view inside a key window,
 * hidden at once, after a delay or with a fade, and checked for when it stops showing, when it
 * leaves its view and how often its delegate and completion block are told. RecordingHUDDelegate
 * notes each hidden HUD's tag and whether it was still in a view when told. textHUD builds a
 * tagged text-mode HUD wired to that delegate, so cases can tell HUDs apart by tag. Taps sent
 * through GestureDriver show whether a HUD covers the views beneath it.
 */
#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Records which HUD was hidden, by tag.
class RecordingHUDDelegate : public ProgressHUDDelegate {
public:
    // Reads the superview during the call, so stillInView shows whether the HUD had already left
    // its view when the delegate was told.
    void hudWasHidden(ProgressHUD& hud) override {
        hidden.push_back(hud.tag());
        stillInView.push_back(hud.superview() != nullptr);
    }

    std::vector<int> hidden;
    std::vector<bool> stillInView;
};

class ProgressHUDTest : public testsupport::EnvironmentTest {
protected:
    ProgressHUDTest() {
        window->makeKeyAndVisible();
        window->addSubview(view);
    }

    std::shared_ptr<ProgressHUD> textHUD(const std::string& detail, int tag) {
        auto hud = ProgressHUD::showHUDAddedTo(*view, true);
        hud->setMode(ProgressHUD::Mode::Text);
        hud->setDetailsLabelText(detail);
        hud->setTag(tag);
        hud->setDelegate(delegate);
        return hud;
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<View> view = View::make(Rect(0, 64, 320, 504));
    std::shared_ptr<RecordingHUDDelegate> delegate = std::make_shared<RecordingHUDDelegate>();
};

}  // namespace

TEST_F(ProgressHUDTest, ATextHUDHidesItselfAfterTheDelayAndTellsTheDelegateOnce) {
    auto hud = textHUD("连接超时", 7);
    // A 1.5-second delayed, animated hide: the HUD shows until 1.5 s, stops showing then, and
    // leaves its view and tells the delegate one fade duration later.
    hud->hide(true, 1.5);
    EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Text);
    EXPECT_FALSE(hud->indicator().isAnimating());
    EXPECT_TRUE(hud->label().isHidden());
    EXPECT_EQ(hud->detailsLabel().text(), "连接超时");
    EXPECT_FALSE(hud->detailsLabel().isHidden());

    environment_.advance(1.49);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), view.get());
    EXPECT_TRUE(delegate->hidden.empty());

    environment_.advance(0.01);  // the fade starts
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(hud->superview(), view.get());
    EXPECT_TRUE(delegate->hidden.empty());

    environment_.advance(ProgressHUD::kFadeDuration);
    EXPECT_TRUE(hud->wasHidden());
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{7}));
    EXPECT_EQ(delegate->stillInView, (std::vector<bool>{false}));
    EXPECT_TRUE(ProgressHUD::allHUDsInView(*view).empty());

    // Hides asked for after the HUD has gone change nothing: five more seconds bring no second
    // delegate call.
    hud->hide(true);
    hud->hide(false, 1);
    environment_.advance(5);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{7}));
}

TEST_F(ProgressHUDTest, AnEarlierExplicitHideCancelsTheDelayedOne) {
    struct Case {
        const char* name;
        bool animated;
        double hideAt;  // when the explicit hide is made
        double goneAt;  // when the HUD has left the view
    };
    // In the third case the explicit fade started at 1.4 s runs past 1.5 s, when the delayed hide
    // was due; still one delegate call and one completion.
    const std::vector<Case> cases = {
        {"unanimated", false, 0.5, 0.5},
        {"animated", true, 0.5, 0.5 + ProgressHUD::kFadeDuration},
        {"animated, fade ending after the delayed hide was due", true, 1.4, 1.4 + ProgressHUD::kFadeDuration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->hidden.clear();
        auto hud = textHUD("x", 3);
        int completions = 0;
        hud->setCompletionBlock([&completions] { ++completions; });
        hud->hide(true, 1.5);
        environment_.advance(c.hideAt);
        hud->hide(c.animated);
        environment_.advance(c.goneAt - c.hideAt);
        EXPECT_EQ(hud->superview(), nullptr);
        EXPECT_EQ(delegate->hidden, (std::vector<int>{3}));
        // Three more seconds run far past the 1.5-second delayed hide, so a second call here would
        // mean it was not cancelled.
        environment_.advance(3);
        EXPECT_EQ(delegate->hidden, (std::vector<int>{3}));
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(ProgressHUDTest, ShowingAgainDuringTheFadeKeepsTheHUD) {
    auto hud = textHUD("x", 1);
    hud->hide(true);
    environment_.advance(ProgressHUD::kFadeDuration / 2);
    // Half way through the fade, show(false) brings the HUD back at full alpha and drops the
    // pending removal, so two seconds later it is still in view with the delegate untold.
    hud->show(false);
    environment_.advance(2);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), view.get());
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_TRUE(delegate->hidden.empty());
    hud->hide(false);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{1}));
}

TEST_F(ProgressHUDTest, APendingDelayedHideKeepsTheHUDUntilItIsDone) {
    std::weak_ptr<ProgressHUD> weak;
    {
        auto hud = textHUD("x", 9);
        weak = hud;
        // Once hud goes out of scope and the fixture drops its pointer to the view, the weak
        // pointer still locks before the delay runs out; afterwards the delegate has been told and
        // the HUD is gone.
        hud->hide(false, 1.5);
    }
    view.reset();  // the HUD's view goes away
    ASSERT_NE(weak.lock(), nullptr);
    environment_.advance(1.5);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{9}));
    EXPECT_EQ(weak.lock(), nullptr);
}

TEST_F(ProgressHUDTest, ASpinnerHUDShowsItsLabelAndTakesTheViewsTaps) {
    auto button = View::make<Button>(Rect(10, 10, 100, 44));
    view->addSubview(button);
    // Window coordinates: the view starts at y 64, so (20, 84) is (20, 20) in the view, inside the
    // button at (10, 10) sized 100 x 44.
    const Point onButton{20, 84};
    ASSERT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());

    auto hud = ProgressHUD::showHUDAddedTo(*view, true);
    hud->setLabelText("加载中");
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Indeterminate);
    EXPECT_TRUE(hud->indicator().isAnimating());
    EXPECT_FALSE(hud->indicator().isHidden());
    EXPECT_EQ(hud->label().text(), "加载中");
    EXPECT_FALSE(hud->label().isHidden());
    EXPECT_TRUE(hud->detailsLabel().isHidden());
    EXPECT_EQ(hud->frame(), view->bounds());
    EXPECT_EQ(hud->alpha(), 1);
    // The box is centred in the view, the spinner above the label, both inside it.
    const Rect box = hud->box().frame();
    // The HUD fills the 320 x 504 view, so the view's centre is (160, 252) in its own coordinates.
    EXPECT_DOUBLE_EQ(box.x() + box.width() / 2, 160);
    EXPECT_DOUBLE_EQ(box.y() + box.height() / 2, 252);
    // The 0.001 lets the spinner end exactly where the label begins despite rounding.
    EXPECT_LT(hud->indicator().frame().maxY(), hud->label().frame().y() + 0.001);
    EXPECT_LE(hud->label().frame().maxY(), box.height());
    EXPECT_NE(hud->describe().find("spinner label=\"加载中\" shown"), std::string::npos) << hud->describe();

    // While shown, the HUD covers the view and takes the tap meant for the button.
    View* hit = GestureDriver::simulateTap(*window, onButton).hitView;
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == hud.get() || hit->isDescendantOf(*hud));
    // Views outside the HUD's view are not covered.
    EXPECT_EQ(GestureDriver::simulateTap(*window, Point{20, 20}).hitView, window.get());

    // Hidden without animation, the HUD leaves at once and the button gets the tap again.
    hud->hide(false);
    EXPECT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());
}

TEST_F(ProgressHUDTest, AHUDThatStaysInItsViewLetsTapsThroughOnceHidden) {
    auto button = View::make<Button>(Rect(10, 10, 100, 44));
    view->addSubview(button);
    auto hud = ProgressHUD::showHUDAddedTo(*view, false);
    hud->setDelegate(delegate);
    hud->setRemoveFromSuperViewOnHide(false);
    hud->hide(true);
    environment_.advance(ProgressHUD::kFadeDuration);
    EXPECT_EQ(hud->superview(), view.get());
    EXPECT_EQ(delegate->stillInView, (std::vector<bool>{true}));
    // The HUD is still in the view after its fade, as stillInView true shows, yet the tap reaches
    // the button beneath it.
    EXPECT_EQ(GestureDriver::simulateTap(*window, Point{20, 84}).hitView, button.get());
}

TEST_F(ProgressHUDTest, HideAllHidesEveryHUDInTheViewOnly) {
    auto other = View::make(Rect(0, 0, 10, 10));
    view->addSubview(other);
    auto first = textHUD("a", 1);
    auto second = ProgressHUD::showHUDAddedTo(*view, false);
    second->setTag(2);
    second->setDelegate(delegate);
    second->setRemoveFromSuperViewOnHide(false);  // hide-all takes it out all the same
    auto elsewhere = ProgressHUD::showHUDAddedTo(*window, false);
    auto nested = ProgressHUD::showHUDAddedTo(*other, false);  // not directly in the view

    // Only HUDs directly in the view count, in the order added; HUDForView gives the last one
    // added, second.
    EXPECT_EQ(ProgressHUD::allHUDsInView(*view), (std::vector<std::shared_ptr<ProgressHUD>>{first, second}));
    EXPECT_EQ(ProgressHUD::HUDForView(*view), second);

    // The count is 2, first and second; elsewhere sits in the window and nested in other.
    EXPECT_EQ(ProgressHUD::hideAllHUDsInView(*view, false), 2);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{1, 2}));
    EXPECT_TRUE(ProgressHUD::allHUDsInView(*view).empty());
    EXPECT_EQ(ProgressHUD::HUDForView(*view), nullptr);
    EXPECT_EQ(view->subviews(), (std::vector<std::shared_ptr<View>>{other}));
    EXPECT_TRUE(elsewhere->isShowing());
    EXPECT_TRUE(nested->isShowing());

    // Animated: each fades, then leaves; a second hide-all during the fade changes nothing.
    auto third = textHUD("c", 3);
    EXPECT_EQ(ProgressHUD::hideAllHUDsInView(*view, true), 1);
    // The second call, made during the fade, still counts third, yet the delegate is told of it
    // only once; after it has left, the count is 0.
    EXPECT_EQ(ProgressHUD::hideAllHUDsInView(*view, true), 1);
    environment_.advance(ProgressHUD::kFadeDuration);
    EXPECT_EQ(delegate->hidden, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ProgressHUD::hideAllHUDsInView(*view, true), 0);
}

TEST_F(ProgressHUDTest, NoDelegateCallOnceTheDelegateIsGone) {
    auto hud = textHUD("x", 1);
    hud->hide(true, 1.5);
    // The delegate is released before the delayed hide is due; the HUD still hides and leaves its
    // view.
    delegate.reset();
    environment_.advance(2);
    EXPECT_TRUE(hud->wasHidden());
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, OfSeveralDelayedHidesTheEarliestWinsWithItsOwnFade) {
    struct Request {
        bool animated;
        double delay;
    };
    struct Case {
        const char* name;
        Request first;
        Request second;
        double fadeStartsAt;  // the HUD stops showing
        double goneAt;        // it has left the view and the delegate was told
    };
    // The request due first wins with its own animated flag: at 2 s both are due and the first,
    // animated one fades until 2.3; the 0.5 s animated request beats the 4 s one and the HUD is
    // gone at 0.8.
    const std::vector<Case> cases = {
        {"the later one asked for second", {false, 1.5}, {false, 3}, 1.5, 1.5},
        {"a sooner one asked for second", {false, 3}, {false, 1}, 1, 1},
        {"the same instant twice: the first", {true, 2}, {false, 2}, 2, 2.3},
        {"the sooner one fades", {false, 4}, {true, 0.5}, 0.5, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->hidden.clear();
        auto hud = textHUD("x", 5);
        hud->hide(c.first.animated, c.first.delay);
        hud->hide(c.second.animated, c.second.delay);
        // Checks just before and at fadeStartsAt, then at goneAt, and five seconds later that the
        // losing request tells the delegate nothing more.
        environment_.advance(c.fadeStartsAt - 0.01);
        EXPECT_TRUE(hud->isShowing());
        environment_.advance(0.01);
        EXPECT_FALSE(hud->isShowing());
        environment_.advance(c.goneAt - c.fadeStartsAt);
        EXPECT_EQ(hud->superview(), nullptr);
        EXPECT_EQ(delegate->hidden, (std::vector<int>{5}));
        environment_.advance(5);
        EXPECT_EQ(delegate->hidden, (std::vector<int>{5}));
    }
}
