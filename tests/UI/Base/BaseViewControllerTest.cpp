/*
 * Checks what BaseViewController sets up on its own: the page colour, the status bar style and no
 * left bar item on a fresh screen. It then checks the button that addBackNavItem installs: its
 * size, its single arrow image and where that arrow sits. Taps on the button and on its bar item
 * are counted through a subclass that overrides backBtnAction. A last test puts the base class on
 * a navigation stack to show that its own back action pops nothing.
 */
#include "src/UI/Base/BaseViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "src/UI/Base/ColorHex.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

// Overrides backBtnAction only to count calls, so a test can tell that both the button and its bar
// item reach the override.
class BackCountingScreen : public BaseViewController {
public:
    int backs = 0;
    void backBtnAction(platform::Button&) override { ++backs; }
};

using BaseViewControllerTest = testsupport::EnvironmentTest;

TEST_F(BaseViewControllerTest, PaintsThePageAndAsksForALightStatusBar) {
    auto screen = platform::ViewController::make<BaseViewController>();
    EXPECT_EQ(screen->view()->backgroundColor(), std::optional(colorWithHexString("f3f3f3")));
    EXPECT_EQ(screen->preferredStatusBarStyle(), platform::StatusBarStyle::LightContent);
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem().has_value());
}

TEST_F(BaseViewControllerTest, BackButtonIsA44PointButtonWithTheArrowLeftOfCentre) {
    auto screen = platform::ViewController::make<BackCountingScreen>();
    screen->addBackNavItem();
    const auto& item = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item.has_value());
    auto* button = dynamic_cast<platform::Button*>(item->customView.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), platform::Rect(0, 0, 44, 44));
    ASSERT_EQ(button->subviews().size(), 1u);
    auto* arrow = dynamic_cast<platform::ImageView*>(button->subviews().front().get());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->imageName(), "top-back");
    EXPECT_EQ(arrow->frame().size, arrow->image()->size());
    // A centre x of 7 inside a 44-point button puts the arrow 15 points left of the button's
    // middle at 22, while y 22 centres it vertically.
    EXPECT_EQ(arrow->center(), platform::Point(7, 22));

    // Tapping the button directly and tapping the bar item each run the action once, so the count
    // ends at 2.
    EXPECT_TRUE(button->tap());
    item->tap();
    EXPECT_EQ(screen->backs, 2);
}

TEST_F(BaseViewControllerTest, BackButtonWithoutAnOverrideDoesNothing) {
    auto screen = platform::ViewController::make<BaseViewController>();
    // With the screen as the only controller on the stack, any pop would either change the top
    // controller or shrink the stack, and the two checks below catch either.
    auto navigation = platform::NavigationController::withRoot(screen);
    screen->addBackNavItem();
    screen->navigationItem().leftBarButtonItem()->tap();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace marlevo
