/*
 * Tests PromotionViewController, a pushed screen that slides the app's bottom tab bar off screen
 * each time it is about to appear and has a custom back button that pops it. The fixture installs
 * an AppDelegate as the application delegate, attaches a four-title tab bar to the window and
 * registers the bar as the delegate's filter view. That registration is how the controller reaches
 * the bar. The tests check the hide animation, re-hiding on return, pushing without a bar or an
 * AppDelegate, and the back button outside a navigation stack.
 */
#include "src/UI/Base/PromotionViewController.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/ColorHex.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Rect;

class PromotionViewControllerTest : public testsupport::EnvironmentTest {
protected:
    PromotionViewControllerTest() {
        platform::Application::shared().setDelegate(appDelegate);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // The bar is attached and registered before any push, so it is there when a pushed
        // controller appears.
        bar->attachToContainerView();
        appDelegate->setFilterView(bar);
    }

    std::shared_ptr<AppDelegate> appDelegate = std::make_shared<AppDelegate>();
    std::shared_ptr<platform::Window> window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<BaseViewController> tabRoot = platform::ViewController::make<BaseViewController>();
    std::shared_ptr<platform::NavigationController> navigation =
        platform::NavigationController::withRoot(tabRoot);
    std::shared_ptr<BottomTabBarView> bar = platform::View::make<BottomTabBarView>(
        std::vector<std::string>{"首页", "资讯", "应用", "我的"}, window);
};

TEST_F(PromotionViewControllerTest, HidesTheTabBarAnimatedAndItsBackButtonPops) {
    auto promotion = platform::ViewController::make<PromotionViewController>();
    navigation->pushViewController(promotion, true);
    // When hidden, the 52-point bar sits at y = 620, below the 568-point window. When shown, it
    // sits at 516 = 568 - 52.
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
    // The hide is an animated frame change lasting 0.2 s.
    const auto slide = platform::Animation::lastAnimation(*bar, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_TRUE(slide->animated);
    EXPECT_DOUBLE_EQ(slide->duration, 0.2);

    testsupport::ScreenDriver driver(window);
    // The push transition is allowed to finish before the top controller is checked and before the
    // back button is tapped where it shows.
    driver.runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), promotion);
    EXPECT_EQ(promotion->view()->backgroundColor(), std::optional(colorWithHexString("f3f3f3")));
    ASSERT_TRUE(promotion->navigationItem().leftBarButtonItem().has_value());

    // The custom back button on the bar, tapped where it shows.
    auto* back = promotion->navigationItem().leftBarButtonItem()->customView.get();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(driver.tap(*back)) << driver.lastError();
    driver.runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), tabRoot);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // Only the tab root brings the bar back, when it appears.
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
}

TEST_F(PromotionViewControllerTest, HidesTheBarAgainEachTimeItIsAboutToAppear) {
    auto promotion = platform::ViewController::make<PromotionViewController>();
    navigation->pushViewController(promotion, false);
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
    // The bar is put back in view and another controller is pushed, so that popping back shows
    // whether the promotion screen hides the bar again.
    bar->hide(false, false, {});
    auto other = platform::ViewController::make<BaseViewController>();
    navigation->pushViewController(other, false);
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
    navigation->popViewController(false);
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
}

TEST_F(PromotionViewControllerTest, AppearsSafelyWithoutATabBarOrAnAppDelegate) {
    // Without a filter view, and then with a plain application delegate that is not an
    // AppDelegate, pushes still succeed and the bar stays where it was.
    appDelegate->setFilterView(nullptr);
    auto promotion = platform::ViewController::make<PromotionViewController>();
    navigation->pushViewController(promotion, false);
    EXPECT_EQ(navigation->topViewController(), promotion);

    auto plainDelegate = std::make_shared<platform::ApplicationDelegate>();
    platform::Application::shared().setDelegate(plainDelegate);
    auto another = platform::ViewController::make<PromotionViewController>();
    navigation->pushViewController(another, false);
    EXPECT_EQ(navigation->topViewController(), another);
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
}

TEST_F(PromotionViewControllerTest, BackOutsideANavigationControllerDoesNothing) {
    auto promotion = platform::ViewController::make<PromotionViewController>();
    // Calling view() loads the controller so its back button exists. With no navigation
    // controller, tapping it changes nothing.
    promotion->view();
    ASSERT_TRUE(promotion->navigationItem().leftBarButtonItem().has_value());
    promotion->navigationItem().leftBarButtonItem()->tap();
    EXPECT_EQ(promotion->navigationController(), nullptr);
}

}  // namespace
}  // namespace marlevo
