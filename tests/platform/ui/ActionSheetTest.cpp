/*
 * Checks ActionSheet with a delegate that logs each callback as "name(index)" into a log shared
 * with the fixture, so a test can compare the exact order of calls. The fixture makes a 320 by 568
 * key window and puts a screen view in it starting at y 64, and sheets are shown in that screen
 * view. The tests cover where the destructive, other and cancel titles land, and check that every
 * way of choosing a button yields clicked, willDismiss and didDismiss with one index. They also
 * cover how a shown sheet covers and blocks its window, and what happens without a delegate or
 * without a window.
 */
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

using CallLog = std::vector<std::string>;

// Logs each of the three callbacks as its name with the index in parentheses, so "clicked(2)"
// means button 2. The sheet argument is ignored.
class RecordingSheetDelegate : public ActionSheetDelegate {
public:
    explicit RecordingSheetDelegate(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

    void clickedButtonAtIndex(ActionSheet&, int index) override { record("clicked", index); }
    void willDismissWithButtonIndex(ActionSheet&, int index) override { record("willDismiss", index); }
    void didDismissWithButtonIndex(ActionSheet&, int index) override { record("didDismiss", index); }

private:
    void record(const std::string& what, int index) {
        log_->push_back(what + "(" + std::to_string(index) + ")");
    }
    // Shared with the fixture, so the test can still read the log after the delegate has been
    // released.
    std::shared_ptr<CallLog> log_;
};

class ActionSheetTest : public testsupport::EnvironmentTest {
protected:
    // showInView looks for the view's window, so the screen must sit in a visible key window. The
    // last test covers a view with no window.
    ActionSheetTest() {
        window->makeKeyAndVisible();
        window->addSubview(screen);
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    // Starts at y 64, so a point in screen coordinates lies 64 lower in window coordinates.
    std::shared_ptr<View> screen = View::make(Rect(0, 64, 320, 504));
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // The fixture holds the only strong reference, so resetting it shows whether the sheet keeps
    // its delegate alive.
    std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>(log);
};

}  // namespace

TEST_F(ActionSheetTest, ButtonIndicesPutDestructiveFirstAndCancelLast) {
    // One row per title layout: the constructor arguments, the titles expected in index order, and
    // the expected cancel and destructive indices, where -1 means absent.
    struct Case {
        std::optional<std::string> cancel;
        std::optional<std::string> destructive;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        int cancelIndex;
        int destructiveIndex;
    };
    // The destructive title comes first and cancel comes last. For example, cancel, destructive
    // and one other give [destructive, other, cancel], with destructive at 0 and cancel at 2.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {"男", "女"}, {"男", "女"}, -1, -1},
        {"取消", std::nullopt, {"A", "B"}, {"A", "B", "取消"}, 2, -1},
        {"取消", "删除", {"A"}, {"删除", "A", "取消"}, 2, 0},
        {std::nullopt, "删除", {"A"}, {"删除", "A"}, -1, 0},
        {"取消", std::nullopt, {}, {"取消"}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.titles));
        auto probe = View::make<ActionSheet>("t", delegate, c.cancel, c.destructive, c.others);
        EXPECT_EQ(probe->buttonTitles(), c.titles);
        EXPECT_EQ(probe->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(probe->destructiveButtonIndex(), c.destructiveIndex);
        // Each index needs a fresh sheet, because each press dismisses its sheet.
        for (int index = 0; index < static_cast<int>(c.titles.size()); ++index) {
            auto sheet = View::make<ActionSheet>("t", delegate, c.cancel, c.destructive, c.others);
            sheet->showInView(*screen);
            // Cleared after showing, so only the callbacks from the press are compared.
            log->clear();
            // Even indices go through pressButton and odd ones through a tap on the button view,
            // so both paths must report the same index.
            if (index % 2 == 0) {
                EXPECT_TRUE(sheet->pressButton(index));
            } else {
                EXPECT_TRUE(sheet->buttonAtIndex(index)->tap());
            }
            const std::string arg = "(" + std::to_string(index) + ")";
            EXPECT_EQ(*log, (CallLog{"clicked" + arg, "willDismiss" + arg, "didDismiss" + arg}));
            // A press dismisses without a fade, so the sheet leaves the pending list and its
            // superview at once.
            EXPECT_TRUE(ActionSheet::pending().empty());
            EXPECT_EQ(sheet->superview(), nullptr);
        }
    }
}

TEST_F(ActionSheetTest, AddedButtonsGoBeforeTheCancelButton) {
    // Only a cancel title is given, so added buttons must go in front of it.
    auto sheet = View::make<ActionSheet>("t", delegate, "取消");
    EXPECT_EQ(sheet->addButtonWithTitle("男"), 0);
    EXPECT_EQ(sheet->addButtonWithTitle("女"), 1);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"男", "女", "取消"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(*screen);
    // Pressing by title reports that title's index, here 1.
    EXPECT_TRUE(sheet->pressButton("女"));
    EXPECT_EQ(log->front(), "clicked(1)");
}

TEST_F(ActionSheetTest, ASheetCoversTheWindowOfItsViewAndTakesItsTaps) {
    auto button = View::make<Button>(Rect(10, 10, 300, 44));
    screen->addSubview(button);
    // The button is at y 10 inside the screen, which starts at y 64, so it spans window y 74 to
    // 118 and x 10 to 310. The point (20, 84) lands on it.
    const Point onButton{20, 84};
    ASSERT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());

    auto sheet = View::make<ActionSheet>("选择性别", delegate, std::nullopt, std::nullopt,
                                         std::vector<std::string>{"男", "女"});
    sheet->showInView(*screen);
    sheet->showInView(*screen);  // already pending: stays
    EXPECT_EQ(ActionSheet::pending(), (std::vector<std::shared_ptr<ActionSheet>>{sheet}));
    // The sheet goes into the screen's window, not into the screen, and is sized to the whole
    // window.
    EXPECT_EQ(sheet->superview(), window.get());
    EXPECT_EQ(sheet->frame(), window->bounds());
    View* hit = GestureDriver::simulateTap(*window, onButton).hitView;
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == sheet.get() || hit->isDescendantOf(*sheet));
    // The choices sit at the bottom of the window, in index order.
    const Rect male = sheet->buttonAtIndex(0)->frameInWindow();
    const Rect female = sheet->buttonAtIndex(1)->frameInWindow();
    EXPECT_LT(male.y(), female.y());
    EXPECT_LE(female.maxY(), window->bounds().height());
    EXPECT_NE(sheet->describe().find("title=\"选择性别\" buttons=[\"男\", \"女\"]"), std::string::npos);

    // After dismissal the sheet is gone from the window and taps reach the button again.
    sheet->pressButton(0);
    EXPECT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());
}

TEST_F(ActionSheetTest, DismissingWithAnotherIndexPassesItOnWithoutAClick) {
    auto sheet = View::make<ActionSheet>("选择性别", delegate, std::nullopt, std::nullopt,
                                         std::vector<std::string>{"男", "女"});
    sheet->showInView(*screen);
    // Index 2 is past the two buttons, so the press fails and no callback runs.
    EXPECT_FALSE(sheet->pressButton(2));
    EXPECT_TRUE(log->empty());
    // -1 matches no button, so clicked is skipped. The dismissal is animated, so willDismiss and
    // leaving the pending list happen at once, while didDismiss and removal wait for
    // kFadeDuration.
    sheet->dismiss(-1, true);
    EXPECT_EQ(*log, (CallLog{"willDismiss(-1)"}));
    EXPECT_TRUE(ActionSheet::pending().empty());
    environment_.advance(ActionSheet::kFadeDuration);
    EXPECT_EQ(*log, (CallLog{"willDismiss(-1)", "didDismiss(-1)"}));
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(ActionSheetTest, NoDelegateCallOnceTheDelegateIsGone) {
    auto sheet = View::make<ActionSheet>("t", delegate, "取消");
    sheet->showInView(*screen);
    delegate.reset();
    // The press still succeeds and dismisses even though there is no delegate to tell.
    EXPECT_TRUE(sheet->pressButton(0));
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(ActionSheet::pending().empty());
}

TEST_F(ActionSheetTest, AViewOutsideAnyWindowIsCoveredItself) {
    auto loose = View::make(Rect(0, 0, 200, 300));
    auto sheet = View::make<ActionSheet>("t", delegate, "取消");
    // No window holds loose, so the sheet is added to loose itself and covers its bounds.
    sheet->showInView(*loose);
    EXPECT_EQ(sheet->superview(), loose.get());
    EXPECT_EQ(sheet->frame(), loose->bounds());
}
