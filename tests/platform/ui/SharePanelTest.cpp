// The share panel alone: its buttons run their handler and close it; "取 消" and a tap outside
// close it; a tap on the panel between the buttons does nothing.

#include "platform/ui/SharePanel.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

class SharePanelTest : public testsupport::EnvironmentTest {
protected:
    SharePanelTest() {
        window_->makeKeyAndVisible();
        window_->addSubview(screen_);
        panel_->setButtonsPerLine(3);
        for (const char* title : {"甲", "乙", "丙", "丁"}) {
            panel_->addButton(View::make<SharePanelButton>(title, "qqicon", [this, title] {
                taps_.push_back(std::string(title) + (panel_->isShown() ? " while shown" : " after closing"));
            }));
        }
    }

    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<View> screen_ = View::make<View>(Rect(0, 0, 320, 568));
    std::shared_ptr<SharePanel> panel_ = View::make<SharePanel>("更多", screen_);
    std::vector<std::string> taps_;
    testsupport::ScreenDriver driver_{window_};
};

TEST_F(SharePanelTest, AButtonRunsItsHandlerThenThePanelCloses) {
    panel_->show();
    ASSERT_TRUE(panel_->isShown());
    EXPECT_EQ(panel_->superview(), window_.get());
    ASSERT_TRUE(driver_.tapText("丙")) << driver_.lastError();
    EXPECT_EQ(taps_, (std::vector<std::string>{"丙 while shown"}));
    EXPECT_FALSE(panel_->isShown());

    // Its image button does the same.
    panel_->show();
    ASSERT_TRUE(driver_.tap(panel_->buttons()[0]->imageButton())) << driver_.lastError();
    EXPECT_EQ(taps_.back(), "甲 while shown");
    EXPECT_FALSE(panel_->isShown());
}

TEST_F(SharePanelTest, CancelAndATapOutsideCloseItAndATapOnThePanelDoesNot) {
    panel_->show();
    ASSERT_TRUE(driver_.tapText("取 消"));
    EXPECT_FALSE(panel_->isShown());

    panel_->show();
    window_->layoutIfNeeded();
    // The middle of the panel falls between the buttons of its second line.
    View& sheet = *panel_->buttons()[0]->superview();
    ASSERT_TRUE(driver_.tap(sheet)) << driver_.lastError();
    EXPECT_TRUE(panel_->isShown());
    // The middle of the dimmed layer is above the panel.
    ASSERT_LT(panel_->bounds().midY(), sheet.frame().y());
    ASSERT_TRUE(driver_.tap(*panel_)) << driver_.lastError();
    EXPECT_FALSE(panel_->isShown());
    EXPECT_TRUE(taps_.empty());
}

TEST_F(SharePanelTest, ButtonsStandInLinesAndTheConsoleSeesTheTitleAndButtons) {
    panel_->show();
    window_->layoutIfNeeded();
    const auto& buttons = panel_->buttons();
    EXPECT_EQ(buttons[0]->frame().y(), buttons[2]->frame().y());
    EXPECT_LT(buttons[0]->frame().x(), buttons[1]->frame().x());
    EXPECT_LT(buttons[1]->frame().x(), buttons[2]->frame().x());
    EXPECT_EQ(buttons[3]->frame().x(), buttons[0]->frame().x());
    EXPECT_GT(buttons[3]->frame().y(), buttons[0]->frame().y());
    // The panel lies along the bottom of the covered view.
    EXPECT_DOUBLE_EQ(buttons[0]->superview()->frame().maxY(), 568);

    ScreenLookup lookup(window_);
    ScreenDescription screen(lookup);
    screen.describeScreen(*window_);
    EXPECT_NE(screen.text().find("!! 更多  [甲]  [乙]  [丙]  [丁]  [取 消]\n"), std::string::npos)
        << screen.text();

    // A face may change while the button lives.
    buttons[1]->titleLabel().setText("乙二");
    buttons[1]->imageButton().setImage(std::string_view("sinaicon"), ControlStateHighlighted);
    EXPECT_EQ(buttons[1]->imageButton().imageForState(ControlStateHighlighted)->name(), "sinaicon");
    EXPECT_TRUE(driver_.tapText("乙二"));
    EXPECT_EQ(taps_, (std::vector<std::string>{"乙 while shown"}));
}

TEST_F(SharePanelTest, APanelOverAViewThatIsGoneIsNotShown) {
    auto orphan = View::make<SharePanel>("更多", std::weak_ptr<View>());
    orphan->show();
    EXPECT_FALSE(orphan->isShown());
}

}  // namespace
}  // namespace platform
