/*
 * Exercises Control's target-action list and the value rules of Switch, PageControl and
 * ActivityIndicator through their public calls. Actions are registered with an owner pointer,
 * which may be null, and an event mask. sendActions runs the matching actions in the order they
 * were added and ignores the control's state. tap() first checks that a user could touch the
 * control and reports whether it sent. Removal goes by owner and can be narrowed to some events,
 * and a send must cope with actions that edit the list or release the control while it runs.
 */
#include "platform/ui/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Switch.h"

using namespace platform;

namespace {}  // namespace

TEST(Control, ActionsRunInTheOrderAddedForTheirEventsOnly) {
    auto control = View::make<Control>(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    int first = 0;
    int second = 0;
    control->addTarget(
        &first, [&](Control&) { log.push_back("first tap"); }, ControlEventTouchUpInside);
    control->addTarget(
        &second, [&](Control&) { log.push_back("second value"); }, ControlEventValueChanged);
    // One action can listen to several events by OR-ing their masks; the sender here is not
    // selected, so it logs "both" on each of the two events.
    control->addTarget(
        &second, [&](Control& sender) { log.push_back(sender.isSelected() ? "both selected" : "both"); },
        ControlEventTouchUpInside | ControlEventValueChanged);

    // A tap logs "first tap" then "both", in the order they were added; the ValueChanged send logs
    // "second value" then "both".
    control->sendActions(ControlEventTouchUpInside);
    control->sendActions(ControlEventValueChanged);
    // No mask includes EditingChanged, so this send adds nothing to the log.
    control->sendActions(ControlEventEditingChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"first tap", "both", "second value", "both"}));
    // actionCount counts each action whose mask includes the event: here the first action and the
    // combined one.
    EXPECT_EQ(control->actionCount(ControlEventTouchUpInside), 2u);
}

TEST(Control, RemovingAnOwnerTakesAllItsActionsAndOnlyThem) {
    auto control = View::make<Control>();
    std::vector<std::string> log;
    int screen = 0;
    int other = 0;
    control->addTarget(
        &screen, [&](Control&) { log.push_back("screen 1"); }, ControlEventTouchUpInside);
    control->addTarget(
        &other, [&](Control&) { log.push_back("other"); }, ControlEventTouchUpInside);
    control->addTarget(
        &screen, [&](Control&) { log.push_back("screen 2"); }, ControlEventTouchUpInside);
    control->addTarget(
        nullptr, [&](Control&) { log.push_back("anonymous"); }, ControlEventTouchUpInside);

    // Both actions owned by &screen go, wherever they sit in the list; the one owned by &other
    // stays.
    control->removeTarget(&screen);
    control->removeTarget(nullptr);  // removes nothing
    control->sendActions(ControlEventTouchUpInside);
    // The remaining actions keep their relative order: other was added before the anonymous one,
    // which the null removal left in place.
    EXPECT_EQ(log, (std::vector<std::string>{"other", "anonymous"}));

    // removeAllTargets clears every action, including those with a null owner.
    control->removeAllTargets();
    log.clear();
    control->sendActions(ControlEventTouchUpInside);
    EXPECT_TRUE(log.empty());
}

TEST(Control, RemovingSomeEventsKeepsTheOthers) {
    auto control = View::make<Control>();
    int owner = 0;
    int calls = 0;
    control->addTarget(
        &owner, [&](Control&) { ++calls; }, ControlEventTouchUpInside | ControlEventValueChanged);
    // Removing with an event mask narrows the action's mask instead of dropping it, so its
    // ValueChanged half survives.
    control->removeTarget(&owner, ControlEventTouchUpInside);
    control->sendActions(ControlEventTouchUpInside);
    EXPECT_EQ(calls, 0);
    control->sendActions(ControlEventValueChanged);
    EXPECT_EQ(calls, 1);
    control->removeTarget(&owner, ControlEventValueChanged);
    // Once its last event is cleared, the action no longer counts for any event.
    EXPECT_EQ(control->actionCount(ControlEventValueChanged), 0u);
}

TEST(Control, AnActionRemovedDuringASendIsNotCalledAndOneAddedWaits) {
    auto control = View::make<Control>();
    std::vector<std::string> log;
    int later = 0;
    control->addTarget(
        nullptr,
        [&](Control& sender) {
            log.push_back("first");
            // The removal takes effect within the send in progress: the later action, still
            // pending, is skipped.
            sender.removeTarget(&later);
            // An action added mid-send does not run in the current send.
            sender.addTarget(
                nullptr, [&](Control&) { log.push_back("added"); }, ControlEventTouchUpInside);
        },
        ControlEventTouchUpInside);
    control->addTarget(
        &later, [&](Control&) { log.push_back("later"); }, ControlEventTouchUpInside);

    control->sendActions(ControlEventTouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST(Control, AnActionThatDropsTheLastReferenceFinishesSafely) {
    // The control's only outside owner is the inner pointer in holder, which the first action
    // captures and clears.
    auto holder = std::make_shared<std::shared_ptr<Control>>(View::make<Control>());
    int calls = 0;
    (*holder)->addTarget(
        nullptr,
        [holder, &calls](Control&) {
            ++calls;
            holder->reset();  // the screen lets go of its button from the button's own action
        },
        ControlEventTouchUpInside);
    (*holder)->addTarget(
        nullptr, [&calls](Control&) { ++calls; }, ControlEventTouchUpInside);
    std::weak_ptr<Control> weak = *holder;
    (*holder)->sendActions(ControlEventTouchUpInside);
    // Both actions ran although the first released the control, so sendActions keeps it alive
    // until it returns; the weak pointer then shows it was destroyed afterwards.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(weak.expired());
}

TEST(Control, ActionsCapturingAWeakOwnerDoNotKeepItAlive) {
    auto control = View::make<Control>();
    auto screen = std::make_shared<int>(0);
    std::weak_ptr<int> weakScreen = screen;
    // The owner pointer only keys the action for removal; the action reaches the owner through a
    // weak pointer, so the control holds no strong reference to it.
    control->addTarget(
        screen.get(),
        [weakScreen](Control&) {
            if (auto owner = weakScreen.lock()) {
                ++*owner;
            }
        },
        ControlEventTouchUpInside);
    control->tap();
    EXPECT_EQ(*screen, 1);
    screen.reset();
    // The weak pointer expiring shows that the control's stored action did not extend the int's
    // lifetime.
    EXPECT_TRUE(weakScreen.expired());
    // tap() still reports true because its result says whether actions were sent, not whether they
    // did anything.
    EXPECT_TRUE(control->tap());  // the action finds its owner gone and does nothing
}

TEST(Control, TapSendsOnlyWhenTheUserCouldTouchIt) {
    struct Case {
        const char* name;
        bool enabled;
        bool hidden;
        bool interaction;
        bool superviewHidden;
        bool sends;
    };
    // Each row turns off one condition, and only the plain row, which is enabled, visible,
    // interactive and inside a visible superview, lets tap() send.
    const Case cases[] = {
        {"plain", true, false, true, false, true},
        {"disabled", false, false, true, false, false},
        {"hidden", true, true, true, false, false},
        {"no interaction", true, false, false, false, false},
        {"inside a hidden view", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        auto parent = View::make(Rect(0, 0, 100, 100));
        auto control = View::make<Control>(Rect(0, 0, 10, 10));
        parent->addSubview(control);
        int calls = 0;
        control->addTarget(
            nullptr, [&](Control&) { ++calls; }, ControlEventTouchUpInside);
        control->setEnabled(c.enabled);
        control->setHidden(c.hidden);
        control->setUserInteractionEnabled(c.interaction);
        // Only the parent is hidden in the last row, yet tap() still refuses, so the check also
        // looks at the superviews.
        parent->setHidden(c.superviewHidden);

        EXPECT_EQ(control->tap(), c.sends) << c.name;
        EXPECT_EQ(calls, c.sends ? 1 : 0) << c.name;
        control->sendActions(ControlEventTouchUpInside);  // sending directly ignores the state
        // sendActions always runs the action once more, so the total is two when the tap sent and
        // one when it did not.
        EXPECT_EQ(calls, c.sends ? 2 : 1) << c.name;
    }
}

TEST(Control, StateCombinesTheFlags) {
    auto control = View::make<Control>();
    // state() ORs one bit for each flag that is set; with none set it equals ControlStateNormal,
    // and disabling adds ControlStateDisabled.
    EXPECT_EQ(control->state(), ControlStateNormal);
    control->setSelected(true);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), ControlStateSelected | ControlStateDisabled);
    control->setHighlighted(true);
    EXPECT_EQ(control->state(), ControlStateSelected | ControlStateDisabled | ControlStateHighlighted);
}

TEST(Switch, ATapFlipsItAndSendsValueChangedButSettingSendsNothing) {
    auto toggle = View::make<Switch>(Rect(10, 20, 100, 100));
    // The switch keeps the given origin but forces its own 51 by 31 size.
    EXPECT_EQ(toggle->frame(), Rect(10, 20, 51, 31));
    std::vector<bool> seen;
    toggle->addTarget(
        nullptr, [&](Control& sender) { seen.push_back(static_cast<Switch&>(sender).isOn()); },
        ControlEventValueChanged);
    // setOn changes the value without sending ValueChanged.
    toggle->setOn(true);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(toggle->tap());
    EXPECT_TRUE(toggle->tap());
    // Each tap flips the value before sending, so starting from on the targets read false, then
    // true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    toggle->setEnabled(false);
    // A disabled switch neither flips nor sends, and tap() reports false.
    EXPECT_FALSE(toggle->tap());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_NE(toggle->describe().find(" on"), std::string::npos);
}

TEST(PageControl, CurrentPageStaysWithinThePages) {
    auto pages = View::make<PageControl>();
    EXPECT_EQ(pages->currentPage(), 0);
    // With no pages the current page is 0; setting it clamps into 0 to numberOfPages - 1.
    pages->setNumberOfPages(3);
    pages->setCurrentPage(2);
    EXPECT_EQ(pages->currentPage(), 2);
    // With three pages, 7 leaves 2, the last index, and -1 gives 0, the first.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setCurrentPage(-1);
    EXPECT_EQ(pages->currentPage(), 0);
    pages->setCurrentPage(2);
    pages->setNumberOfPages(2);  // fewer pages pull the current one in
    // Shrinking to 2 pages moves page 2 to the new last index, 1.
    EXPECT_EQ(pages->currentPage(), 1);
    // A negative count is stored as 0, and the current page then stays at 0.
    pages->setNumberOfPages(-4);
    EXPECT_EQ(pages->numberOfPages(), 0);
    EXPECT_EQ(pages->currentPage(), 0);
}

TEST(ActivityIndicator, ShowsOnlyWhileAnimatingWhenItHidesWhenStopped) {
    auto spinner = View::make<ActivityIndicator>(ActivityIndicatorStyle::White);
    // The White style sizes the indicator to 20 by 20.
    EXPECT_EQ(spinner->bounds().size, (Size{20, 20}));
    spinner->setCenter(Point{160, 100});
    EXPECT_FALSE(spinner->isAnimating());
    // hidesWhenStopped starts true, so a stopped indicator is hidden and starting or stopping it
    // toggles its visibility.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    // Turning hidesWhenStopped off while stopped unhides it at once, and later stops leave it
    // shown.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());

    // The large style resizes to 37 by 37 around the same centre, so x is 160 - 37 / 2 = 141.5.
    spinner->setStyle(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame(), Rect(160 - 18.5, 100 - 18.5, 37, 37));
}
