/*
 * Checks AlertView. Shown alerts go on a shared pending list in show order, and the newest lies on
 * top of the key window. A button choice calls clicked, willDismiss and didDismiss with one index
 * before the alert leaves the list. The recording delegate logs each call as "name(tag,index)", so
 * the tag tells alerts apart. The tests cover the cancel-first button order, presses that fail, a
 * delegate that is gone or that shows or dismisses alerts from its callbacks, animated dismissal
 * and re-showing during the fade, hit testing, text layout, and alerts with no key window or not
 * made shared.
 */
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

using CallLog = std::vector<std::string>;

// Logs every callback with the alert's tag, so a test can tell which alert was reported.
class RecordingAlertDelegate : public AlertViewDelegate {
public:
    explicit RecordingAlertDelegate(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

    void clickedButtonAtIndex(AlertView& alert, int index) override { record("clicked", alert, index); }
    void willDismissWithButtonIndex(AlertView& alert, int index) override {
        record("willDismiss", alert, index);
    }
    void didDismissWithButtonIndex(AlertView& alert, int index) override {
        record("didDismiss", alert, index);
    }

private:
    void record(const std::string& what, AlertView& alert, int index) {
        // The tag comes first and the index second; for example, tag 3 and button 2 give
        // "clicked(3,2)".
        log_->push_back(what + "(" + std::to_string(alert.tag()) + "," + std::to_string(index) + ")");
    }
    std::shared_ptr<CallLog> log_;
};

class AlertViewTest : public testsupport::EnvironmentTest {
protected:
    // show places alerts on the key window, so this window has to be key.
    AlertViewTest() { window->makeKeyAndVisible(); }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingAlertDelegate> delegate = std::make_shared<RecordingAlertDelegate>(log);
};

}  // namespace

TEST_F(AlertViewTest, AlertsArePendingInOrderWithTheNewestOnTopOfTheWindow) {
    // Added before any alert, so the subview order shows the alerts stacked above it.
    auto below = View::make(Rect(0, 0, 320, 568));
    window->addSubview(below);
    auto first =
        View::make<AlertView>("更新提示", "new version", delegate, "取消", std::vector<std::string>{"升级"});
    auto second = View::make<AlertView>("通知", "a push", delegate, "取消", std::vector<std::string>{"查看"});
    first->show();
    second->show();
    first->show();  // already pending: stays where it is

    // Pending order is show order; the repeated show of first neither adds a copy nor moves it.
    EXPECT_EQ(AlertView::pending(), (std::vector<std::shared_ptr<AlertView>>{first, second}));
    EXPECT_EQ(AlertView::top(), second);
    // Each shown alert is appended to the key window's subviews, so the newest is drawn topmost.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{below, first, second}));
    // Each alert is sized to the whole window bounds.
    EXPECT_EQ(first->frame(), window->bounds());
    EXPECT_TRUE(first->isVisible());

    // Pressing by title dismisses only second, which leaves first as the top alert again.
    EXPECT_TRUE(second->pressButton("查看"));
    EXPECT_EQ(AlertView::pending(), (std::vector<std::shared_ptr<AlertView>>{first}));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(AlertView::top(), first);
}

TEST_F(AlertViewTest, ThePendingListKeepsAShownAlertAlive) {
    std::weak_ptr<AlertView> weak;
    {
        // An empty weak_ptr gives the alert no delegate at all.
        auto alert = View::make<AlertView>("", "加载完成", std::weak_ptr<AlertViewDelegate>{}, "取消",
                                           std::vector<std::string>{"确定"});
        weak = alert;
        alert->show();
    }
    // The local shared_ptr is gone, yet the alert is still alive, held by the pending list.
    ASSERT_NE(weak.lock(), nullptr);
    EXPECT_TRUE(weak.lock()->pressButton(1));
    // Leaving the pending list drops the last reference, so the alert is destroyed.
    EXPECT_EQ(weak.lock(), nullptr);
}

TEST_F(AlertViewTest, ButtonIndicesPutTheCancelButtonFirst) {
    // cancel and others go to the constructor; titles and cancelIndex are the expected results.
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        int cancelIndex;
    };
    // The cancel title comes first and the others follow it. A title given only as cancel is index
    // 0, and without one the cancel index is -1.
    const std::vector<Case> cases = {
        {std::nullopt, {"确定"}, {"确定"}, -1},
        {"取消", {"升级"}, {"取消", "升级"}, 0},
        {"升级", {}, {"升级"}, 0},
        {std::nullopt, {"A", "B", "C"}, {"A", "B", "C"}, -1},
        {"取消", {"A", "B"}, {"取消", "A", "B"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.titles));
        auto probe = View::make<AlertView>("t", "m", delegate, c.cancel, c.others);
        EXPECT_EQ(probe->buttonTitles(), c.titles);
        EXPECT_EQ(probe->cancelButtonIndex(), c.cancelIndex);
        // An index equal to the count, or a negative one, has no title.
        EXPECT_EQ(probe->buttonTitleAtIndex(static_cast<int>(c.titles.size())), std::nullopt);
        EXPECT_EQ(probe->buttonTitleAtIndex(-1), std::nullopt);
        // Each index reaches the delegate as it is, whether pressed by index, by title or by a tap
        // of the button view.
        for (int index = 0; index < static_cast<int>(c.titles.size()); ++index) {
            auto alert = View::make<AlertView>("t", "m", delegate, c.cancel, c.others);
            // Tag index+1 keeps the tag apart from the default tag 0, so the log also shows the
            // right alert reached the delegate.
            alert->setTag(index + 1);
            ASSERT_EQ(alert->buttonAtIndex(index)->currentTitle(), c.titles[static_cast<std::size_t>(index)]);
            alert->show();
            log->clear();
            // Cycles through pressing by index, pressing by title and tapping the button view, so
            // each way is tried across the cases.
            switch (index % 3) {
                case 0:
                    EXPECT_TRUE(alert->pressButton(index));
                    break;
                case 1:
                    EXPECT_TRUE(alert->pressButton(c.titles[static_cast<std::size_t>(index)]));
                    break;
                default:
                    EXPECT_TRUE(alert->buttonAtIndex(index)->tap());
                    break;
            }
            // For index 2 this gives "(3,2)": tag 3, button 2.
            const std::string args = "(" + std::to_string(index + 1) + "," + std::to_string(index) + ")";
            EXPECT_EQ(*log, (CallLog{"clicked" + args, "willDismiss" + args, "didDismiss" + args}));
            EXPECT_TRUE(AlertView::pending().empty());
        }
    }
}

TEST_F(AlertViewTest, AddedButtonsFollowTheOthers) {
    auto alert = View::make<AlertView>("", "m", delegate, "取消");
    // The cancel button holds index 0, so the first added button gets 1.
    EXPECT_EQ(alert->addButtonWithTitle("一"), 1);
    EXPECT_EQ(alert->addButtonWithTitle("二"), 2);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "一", "二"}));
    alert->show();
    EXPECT_TRUE(alert->buttonAtIndex(2)->tap());
    // The tag was never set, so it logs as 0.
    EXPECT_EQ(log->front(), "clicked(0,2)");
}

TEST_F(AlertViewTest, PressingWhatIsNotThereDoesNothing) {
    // With no cancel title, the only button is index 0.
    auto alert = View::make<AlertView>("", "m", delegate, std::nullopt, std::vector<std::string>{"确定"});
    // pressButton does nothing before show.
    EXPECT_FALSE(alert->pressButton(0));  // not shown yet
    alert->show();
    EXPECT_FALSE(alert->pressButton(1));
    EXPECT_FALSE(alert->pressButton(-1));
    // No button carries this title.
    EXPECT_FALSE(alert->pressButton("取消"));
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(AlertView::pending().size(), 1u);
    EXPECT_TRUE(alert->pressButton(0));
    // The first press already dismissed it, so a second press fails.
    EXPECT_FALSE(alert->pressButton(0));  // already dismissed
    // One successful press wrote exactly three entries.
    EXPECT_EQ(log->size(), 3u);
}

TEST_F(AlertViewTest, NoDelegateCallOnceTheDelegateIsGone) {
    auto alert = View::make<AlertView>("提示", "确定要退出登录吗？", delegate, "取消",
                                       std::vector<std::string>{"确定"});
    alert->show();
    delegate.reset();
    // delegate() gives null once the delegate has been released, since the alert holds it only
    // weakly.
    EXPECT_EQ(alert->delegate(), nullptr);
    EXPECT_TRUE(alert->pressButton(1));
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(AlertView::pending().empty());
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(AlertViewTest, ADelegateMayShowAnotherAlertFromTheClick) {
    // Shows a new alert from inside clicked, before the first alert has been dismissed.
    struct Chaining : AlertViewDelegate {
        void clickedButtonAtIndex(AlertView&, int) override {
            next = View::make<AlertView>("", "again", std::weak_ptr<AlertViewDelegate>{}, "确定");
            next->show();
        }
        std::shared_ptr<AlertView> next;
    };
    auto chaining = std::make_shared<Chaining>();
    auto alert = View::make<AlertView>("", "first", chaining, "确定");
    alert->show();
    EXPECT_TRUE(alert->pressButton(0));
    // Dismissing the first alert after its click removes only that alert, not the one shown during
    // the callback.
    EXPECT_EQ(AlertView::pending(), (std::vector<std::shared_ptr<AlertView>>{chaining->next}));
    EXPECT_EQ(window->subviews().back(), chaining->next);
}

TEST_F(AlertViewTest, AShownAlertTakesTheTapsMeantForTheViewsBelow) {
    // Spans window y 100 to 144 and x 10 to 310, so (20, 110) is on it.
    auto button = View::make<Button>(Rect(10, 100, 300, 44));
    window->addSubview(button);
    const Point onButton{20, 110};
    ASSERT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());

    auto alert = View::make<AlertView>("", "m", delegate, "确定");
    alert->show();
    View* hit = GestureDriver::simulateTap(*window, onButton).hitView;
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == alert.get() || hit->isDescendantOf(*alert));

    // The alert's own button answers a tap where it is drawn.
    const Rect okFrame = alert->buttonAtIndex(0)->frameInWindow();
    // 5 points in from the top-left corner of the OK button, which lies inside it.
    const Point onOk{okFrame.x() + 5, okFrame.y() + 5};
    View* okHit = GestureDriver::simulateTap(*window, onOk).hitView;
    ASSERT_NE(okHit, nullptr);
    EXPECT_TRUE(okHit == alert->buttonAtIndex(0).get() || okHit->isDescendantOf(*alert->buttonAtIndex(0)));

    // After the press, taps at the old point reach the button again.
    alert->pressButton(0);
    EXPECT_EQ(GestureDriver::simulateTap(*window, onButton).hitView, button.get());
}

TEST_F(AlertViewTest, AnAnimatedDismissalLeavesTheWindowAfterTheFade) {
    auto alert = View::make<AlertView>("", "m", delegate, "确定");
    alert->show();
    // Index 5 matches no button, yet it is passed on unchanged, with tag 0.
    alert->dismiss(5, true);
    EXPECT_EQ(*log, (CallLog{"willDismiss(0,5)"}));
    EXPECT_TRUE(AlertView::pending().empty());
    // During the fade the alert has left the pending list but is still in the window.
    EXPECT_EQ(alert->superview(), window.get());
    environment_.advance(AlertView::kFadeDuration);
    EXPECT_EQ(*log, (CallLog{"willDismiss(0,5)", "didDismiss(0,5)"}));
    EXPECT_EQ(alert->superview(), nullptr);
    // Not pending any more, so this dismissal produces no callbacks.
    alert->dismiss(5, false);  // no longer pending
    EXPECT_EQ(log->size(), 2u);
}

TEST_F(AlertViewTest, TheTextsAreLaidOutAndDescribed) {
    auto alert =
        View::make<AlertView>("更新提示", "有新版本", delegate, "取消", std::vector<std::string>{"升级"});
    alert->setTag(56);
    alert->show();
    const std::string text = alert->describe();
    // describe includes the title, the message, the button titles in index order and the cancel
    // index.
    EXPECT_NE(text.find("title=\"更新提示\" message=\"有新版本\" buttons=[\"取消\", \"升级\"] cancel=0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("tag=56"), std::string::npos);
    // Two buttons side by side at the bottom of the box, index 0 on the left.
    const Rect cancel = alert->buttonAtIndex(0)->frameInWindow();
    const Rect upgrade = alert->buttonAtIndex(1)->frameInWindow();
    // Two buttons share a row, with index 0 on the left.
    EXPECT_EQ(cancel.y(), upgrade.y());
    EXPECT_LT(cancel.x(), upgrade.x());

    auto untitled = View::make<AlertView>("", "已是最新版本！", delegate, "确定");
    untitled->show();
    // An empty title is kept as an empty string.
    EXPECT_EQ(untitled->title(), "");
    EXPECT_EQ(untitled->message(), "已是最新版本！");
}

// The update prompt's message comes with "\r" between its lines: each of "\r", "\n" and "\r\n"
// starts a line of its own, stacked under the title and above the buttons.
TEST_F(AlertViewTest, TheMessageBreaksLinesAtEveryKindOfLineEnd) {
    auto alert = View::make<AlertView>("发现新版本", "版本1.2\r修复已知问题\r\n优化体验\n提升速度", delegate,
                                       "取消", std::vector<std::string>{"升级"});
    alert->show();
    alert->layoutIfNeeded();
    ASSERT_FALSE(alert->subviews().empty());
    const auto& box = alert->subviews()[0];
    ASSERT_GE(box->subviews().size(), 2u);
    // The box's first two subviews are the title label and the message label.
    const auto title = std::dynamic_pointer_cast<Label>(box->subviews()[0]);
    const auto message = std::dynamic_pointer_cast<Label>(box->subviews()[1]);
    ASSERT_TRUE(title && message);
    // The label keeps the text unchanged; the line breaks only appear in its layout.
    ASSERT_EQ(message->text(), "版本1.2\r修复已知问题\r\n优化体验\n提升速度");

    // A bold 17-point title is 20 high; 13-point message lines are 15 high each.
    const TextLayout layout = message->textLayout();
    std::vector<std::string> lines;
    for (const auto& line : layout.lines) {
        lines.push_back(line.text);
    }
    // "\r\n" counts as one line end, so no empty line appears between the second and third lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"版本1.2", "修复已知问题", "优化体验", "提升速度"}));
    // 238 is the 270-wide box minus 16 on each side.
    EXPECT_EQ(title->frame(), Rect(16, 20, 238, 20));
    // The title runs from y 20 to y 40, and a 4-point gap puts the message at 44. Its four 15-high
    // lines make 60.
    EXPECT_EQ(message->frame(), Rect(16, 44, 238, 60));
    EXPECT_EQ(layout.size.height, 60);
    // The buttons sit below the last line: 44 + 60 + 4 + 16.
    EXPECT_EQ(alert->buttonAtIndex(0)->frame().y(), 124);
    // The box is centred in the 320 by 568 window: (320-270)/2 = 25 and (568-168)/2 = 200.
    EXPECT_EQ(box->frame(), Rect(25, 200, 270, 168));
}

TEST_F(AlertViewTest, WithoutAKeyWindowTheAlertStillWaits) {
    // Dropping the fixture's window leaves no key window, as the next line checks.
    window.reset();
    ASSERT_EQ(Application::shared().keyWindow(), nullptr);
    auto alert = View::make<AlertView>("", "m", delegate, "确定");
    alert->show();
    EXPECT_EQ(AlertView::pending().size(), 1u);
    // With no key window the alert waits in the pending list without a superview, and a press
    // still dismisses it.
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_TRUE(alert->pressButton(0));
}

TEST_F(AlertViewTest, ShowingAgainDuringTheFadeKeepsTheAlert) {
    auto alert = View::make<AlertView>("", "m", delegate, "确定");
    alert->show();
    alert->dismiss(0, true);
    // Midway through the fade, show is called again.
    environment_.advance(AlertView::kFadeDuration / 2);
    alert->show();
    environment_.advance(1);
    EXPECT_EQ(alert->superview(), window.get());
    EXPECT_EQ(alert->alpha(), 1);
    EXPECT_EQ(AlertView::pending(), (std::vector<std::shared_ptr<AlertView>>{alert}));
    // The re-shown alert is back in the window at full alpha and pending again. didDismiss was
    // never called.
    EXPECT_EQ(*log, (CallLog{"willDismiss(0,0)"}));
}

TEST_F(AlertViewTest, ADelegateDismissingFromWillDismissDismissesOnce) {
    // Calls dismiss again from within willDismiss.
    struct Redismissing : AlertViewDelegate {
        void willDismissWithButtonIndex(AlertView& alert, int) override {
            ++calls;
            alert.dismiss(0, false);
        }
        int calls = 0;
    };
    auto redismissing = std::make_shared<Redismissing>();
    auto alert = View::make<AlertView>("", "m", redismissing, "确定");
    alert->show();
    EXPECT_TRUE(alert->pressButton(0));
    // The nested dismiss does not start a second round of callbacks.
    EXPECT_EQ(redismissing->calls, 1);
    EXPECT_TRUE(AlertView::pending().empty());
}

TEST_F(AlertViewTest, AnAlertNotMadeSharedIsNotShown) {
    // Made on the stack instead of through View::make, so show leaves it unpended and a press
    // fails.
    AlertView alert("", "m", delegate, "确定");
    alert.show();
    EXPECT_TRUE(AlertView::pending().empty());
    EXPECT_FALSE(alert.pressButton(0));
}
