/*
 * Tests AppDelegate on its own and, through LaunchFixture, against a scripted server. On its own,
 * the tests check which delegate currentAppDelegate reports and the navigation bar look chosen
 * from the OS version. Through the fixture, they follow start-up from the registration splash to
 * the four-tab shell, switching tabs from the bottom bar, the return to the home tab on logout,
 * and the active flag across the application life cycle. ShellTest adds helpers that read the
 * window's subviews and each tab's root controller. The tests read and write shared singletons:
 * the Application, the manager's state and the bar appearance.
 */
#include "src/App/AppDelegate.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/RegisterViewController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/UI/App/AppViewController.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/News/NewsViewController.h"
#include "src/UI/User/AdministrateViewController.h"
#include "tests/App/LaunchFixture.h"
#include "tests/support/ScreenDriver.h"

namespace marlevo {
namespace {

using platform::Application;
using platform::Value;
using testing::LaunchFixture;

using AppDelegateTest = testsupport::EnvironmentTest;

TEST_F(AppDelegateTest, CurrentAppDelegateIsTheApplicationsDelegateOnlyWhenItIsOne) {
    // No delegate has been set yet, so the lookup reports null.
    EXPECT_EQ(AppDelegate::currentAppDelegate(), nullptr);
    auto other = std::make_shared<platform::ApplicationDelegate>();
    platform::Application::shared().setDelegate(other);
    // A delegate of another type also gives null, so the lookup checks the delegate's type and not
    // only its presence.
    EXPECT_EQ(AppDelegate::currentAppDelegate(), nullptr);
    auto delegate = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(delegate);
    EXPECT_EQ(AppDelegate::currentAppDelegate(), delegate);
    // The bottom bar is made only with the shell, so a bare delegate has none.
    EXPECT_EQ(delegate->filterView(), nullptr);
    // Without a shell, screens asking for the bar change nothing.
    AppDelegate::hideFilterView(true, false);
}

TEST_F(AppDelegateTest, NavigationBarsTakeTheirLookFromTheOsMajorVersion) {
    struct Case {
        const char* version;
        const char* font;
        const char* image;
    };
    // 6.1 is below major version 7 and takes the plain font and the old image. 7.0 and 10.3 both
    // take the bold font and the ios7 image, which shows the choice compares the major version
    // against 7 rather than testing for equality.
    const Case cases[] = {
        {"6.1", "Helvetica", "Nav_bgIMG"},
        {"7.0", "Helvetica-Bold", "Nav_bgIMG_ios7"},
        {"10.3", "Helvetica-Bold", "Nav_bgIMG_ios7"},
    };
    auto delegate = std::make_shared<AppDelegate>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::AppEnvironment::current().device().systemVersion = c.version;
        // Reset on each round, so the LightContent check shows that setNavBarStyleWith sets the
        // style itself rather than keeping it from the previous case.
        Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
        delegate->setNavBarStyleWith(Application::shared());
        const platform::NavigationBarAppearance& appearance = platform::NavigationBarAppearance::shared();
        // The size of 19, the tint and the title colour are the same for every version.
        EXPECT_EQ(appearance.titleFont, platform::Font::named(c.font, 19));
        EXPECT_EQ(appearance.backgroundImageName, c.image);
        EXPECT_EQ(appearance.tintColor, platform::Color::black());
        EXPECT_EQ(appearance.titleColor, platform::Color::darkGray());
        EXPECT_EQ(Application::shared().statusBarStyle(), platform::StatusBarStyle::LightContent);
    }
}

class ShellTest : public LaunchFixture {
protected:
    // The window's subviews, bottom to top.
    const std::vector<std::shared_ptr<platform::View>>& windowViews() {
        return delegate_->window()->subviews();
    }
    std::shared_ptr<platform::ViewController> tabRoot(std::size_t index) {
        // at() throws for an index past the tabs, which fails the test. front() is the root of
        // that tab's stack.
        return delegate_->controllers().at(index)->viewControllers().front();
    }
};

TEST_F(ShellTest, AFirstLaunchRegistersAndReachesTheFourTabShell) {
    // A badge of 5 is set before launch, so the check afterwards shows that launch clears it.
    Application::shared().setApplicationIconBadgeNumber(5);
    // The 320 by 568 screen reaches both the window's frame and the registration's SCREEN field of
    // "320,568".
    platform::AppEnvironment::current().device().screenWidth = 320;
    platform::AppEnvironment::current().device().screenHeight = 568;
    // The MT1001 registration is answered with the signature "sig-first", and the MT1002 update
    // check reports no update.
    scriptRegistration("sig-first");
    scriptUpToDate();
    ASSERT_TRUE(launch());

    // The splash is the root, with the status bar shown; the badge is cleared and the network
    // watched.
    Application& application = Application::shared();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(platform::Reachability::shared().isStarted());
    EXPECT_FALSE(application.isStatusBarHidden());
    ASSERT_NE(delegate_->window(), nullptr);
    EXPECT_EQ(delegate_->window()->frame(), platform::Rect(0, 0, 320, 568));
    EXPECT_EQ(delegate_->window()->backgroundColor(), platform::Color::black());
    EXPECT_TRUE(delegate_->window()->isKeyWindow());
    // Until registration is answered, the register splash is the root and no shell exists.
    EXPECT_NE(std::dynamic_pointer_cast<RegisterViewController>(delegate_->window()->rootViewController()),
              nullptr);
    EXPECT_FALSE(delegate_->isShellBuilt());

    ASSERT_TRUE(runUntilShell());

    // The registration: the device fields, and the signature kept in memory and in the keychain.
    const std::vector<testsupport::RecordedRequest> registrations = server_.requests(testing::kDevicePath);
    // Later requests on the same path, such as the update check, are recorded too, so the
    // registration is taken as the first one.
    ASSERT_GE(registrations.size(), 1u);
    const testsupport::RecordedRequest& registration = registrations.front();
    EXPECT_EQ(registration.field("ADAPTER"), "MT1001");
    EXPECT_EQ(registration.field("BRAND"), "iPhone");
    EXPECT_EQ(registration.field("OS"), "iPhone OS");
    EXPECT_EQ(registration.field("SCREEN"), "320,568");
    // The test does not fix this value, so only its presence is checked.
    EXPECT_FALSE(registration.field("UQID").empty());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().signature(), "sig-first");
    const std::optional<Value> kept = SaveDataInKeychain::show("com.rw.app.signature");
    ASSERT_TRUE(kept.has_value());
    // The keychain item holds a dictionary whose key is the item's own name.
    EXPECT_EQ((*kept)["com.rw.app.signature"], Value("sig-first"));

    // The silent update check goes out with the signature.
    ASSERT_TRUE(runUntil([&] { return server_.requestCount(testing::kDevicePath) >= 2; }));
    // The second request on the device path is the update check.
    const testsupport::RecordedRequest update = server_.requests(testing::kDevicePath).at(1);
    EXPECT_EQ(update.field("ADAPTER"), "MT1002");
    EXPECT_EQ(update.field("SIGNATURE"), "sig-first");

    // Four tabs, each root in its own swipe-back navigation controller, tab 0 the window's root.
    ASSERT_EQ(delegate_->controllers().size(), 4u);
    for (const auto& controller : delegate_->controllers()) {
        // Each tab is a SwipeBackNavigationController holding only its root.
        EXPECT_NE(std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(controller), nullptr);
        EXPECT_EQ(controller->viewControllers().size(), 1u);
    }
    EXPECT_NE(std::dynamic_pointer_cast<HomeViewController>(tabRoot(0)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<NewsViewController>(tabRoot(1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AppViewController>(tabRoot(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AdministrateViewController>(tabRoot(3)), nullptr);
    EXPECT_EQ(delegate_->currentCtrlIndex(), 0);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->controllers()[0]);

    // The bar sits on the window above the tab, on screen, styled as the shell's bar.
    ASSERT_NE(delegate_->filterView(), nullptr);
    const BottomTabBarView& bar = *delegate_->filterView();
    // The bar's delegate is the app delegate, so taps reach didSelectedAtIndex.
    EXPECT_EQ(bar.delegate(), delegate_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.titleAtIndex(i), (std::vector<std::string>{"首页", "资讯", "应用", "我的"}[i]));
    }
    EXPECT_EQ(bar.itemImgs().size(), 4u);
    EXPECT_EQ(bar.itemSelectedImgs().size(), 4u);
    EXPECT_EQ(bar.selectedIndex(), 0);
    EXPECT_FALSE(bar.isDraggable());
    EXPECT_FALSE(bar.selectedItemBackgroundImage().has_value());
    ASSERT_TRUE(bar.backgroundImage().has_value());
    EXPECT_EQ(bar.backgroundImage()->name(), "bottom_bg");
    EXPECT_EQ(bar.titlesColor(), colorWithHexString("454444"));
    EXPECT_EQ(bar.titlesSelectedColor(), colorWithHexString("316cbc"));
    EXPECT_EQ(bar.titlesFont(), platform::Font::named("Helvetica-Bold", 11));
    // Titles sit 18 points below the top of each item.
    EXPECT_EQ(bar.titleInsets(), (platform::EdgeInsets{18, 0, 0, 0}));
    // The last subview is the topmost, so the bar lies above the tab's view.
    EXPECT_EQ(windowViews().back(), delegate_->filterView());
    // The bar's bottom edge is at the screen height of 568, which is the window's bottom.
    EXPECT_EQ(delegate_->filterView()->frame().maxY(), 568);
    testsupport::ScreenDriver driver;
    // The driver reports the controllers on screen; dump() explains any failure.
    EXPECT_EQ(driver.shownControllers().back(), tabRoot(0)) << driver.dump();
    EXPECT_TRUE(driver.isOnScreen(*delegate_->filterView())) << driver.lastError();
    EXPECT_FALSE(application.isStatusBarHidden());

    // A second "APP_REGISTER_OK" builds nothing more.
    const auto controllers = delegate_->controllers();
    const auto barBefore = delegate_->filterView();
    // The registration notification is posted again. The same controllers, the same bar and a
    // single BottomTabBarView on the window show that building the shell happens only once.
    platform::AppEnvironment::current().notificationCenter().post("APP_REGISTER_OK");
    loop().runUntilIdle();
    EXPECT_EQ(delegate_->controllers(), controllers);
    EXPECT_EQ(delegate_->filterView(), barBefore);
    EXPECT_EQ(std::count_if(
                  windowViews().begin(), windowViews().end(),
                  [](const auto& view) { return dynamic_cast<BottomTabBarView*>(view.get()) != nullptr; }),
              1);
}

TEST_F(ShellTest, TappingTheBarSwitchesTabs) {
    ASSERT_TRUE(launchToShell());
    testsupport::ScreenDriver driver;
    // Taps the third button, which selects tab 2.
    ASSERT_TRUE(driver.tap(*delegate_->filterView()->buttons()[2])) << driver.lastError();
    driver.advance(1);
    EXPECT_EQ(delegate_->currentCtrlIndex(), 2);
    EXPECT_EQ(driver.shownControllers().back(), tabRoot(2)) << driver.dump();
    EXPECT_TRUE(driver.isOnScreen(*delegate_->filterView())) << driver.lastError();
    ASSERT_TRUE(driver.tap(*delegate_->filterView()->buttons()[3])) << driver.lastError();
    driver.advance(1);
    EXPECT_EQ(driver.shownControllers().back(), tabRoot(3)) << driver.dump();
}

TEST_F(ShellTest, ChoosingATabMakesItsStackTheRootBelowTheBar) {
    ASSERT_TRUE(launchToShell());
    auto pushed = platform::ViewController::make<platform::ViewController>();
    // Pushed onto tab 1's stack before the tab is shown, to check that switching keeps the stack.
    delegate_->controllers()[1]->pushViewController(pushed, false);

    // Calls the bar's delegate method directly instead of tapping.
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 1);
    loop().runUntilIdle();
    EXPECT_EQ(delegate_->currentCtrlIndex(), 1);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->controllers()[1]);
    EXPECT_EQ(windowViews().back(), delegate_->filterView());
    // end()[-2] is the subview just below the top one: the chosen tab's view, directly under the
    // bar.
    EXPECT_EQ(windowViews().end()[-2], delegate_->controllers()[1]->view());
    EXPECT_EQ(delegate_->controllers()[1]->topViewController(), pushed);

    // The tab already shown, and indices no tab has, change nothing.
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 1);
    delegate_->changeRootViewCtrlWithIndex(4);
    delegate_->changeRootViewCtrlWithIndex(-1);
    EXPECT_EQ(delegate_->currentCtrlIndex(), 1);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->controllers()[1]);

    // Back to tab 0 and again to tab 1: its stack is as it was left.
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 0);
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 1);
    loop().runUntilIdle();
    EXPECT_EQ(delegate_->controllers()[1]->topViewController(), pushed);
    EXPECT_EQ(windowViews().back(), delegate_->filterView());
}

TEST_F(ShellTest, LoggingOutOnTheMineTabReturnsToTheHomeTabWithTheBarShown) {
    ASSERT_TRUE(launchToShell());
    // The manager holds a token when the logout notification arrives.
    ManagerGlobeUntil::sharedManager().setToken("tok");
    // Selecting index 3 makes tab 3 the root (asserted below), and the bar is hidden, so the
    // logout must bring the bar back.
    delegate_->filterView()->setSelectedIndex(3);
    delegate_->filterView()->hide(true, false, {});
    loop().runUntilIdle();
    ASSERT_EQ(delegate_->window()->rootViewController(), delegate_->controllers()[3]);

    platform::AppEnvironment::current().notificationCenter().post("LOGIN_QUIT");
    loop().runUntilIdle();

    EXPECT_EQ(delegate_->currentCtrlIndex(), 0);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->controllers()[0]);
    EXPECT_EQ(delegate_->filterView()->selectedIndex(), 0);
    EXPECT_EQ(windowViews().back(), delegate_->filterView());
    // The bar's bottom is at the window's height again, its shown place.
    EXPECT_EQ(delegate_->filterView()->frame().maxY(), delegate_->window()->bounds().height());
    testsupport::ScreenDriver driver;
    EXPECT_EQ(driver.shownControllers().back(), tabRoot(0)) << driver.dump();
    EXPECT_TRUE(driver.isOnScreen(*delegate_->filterView())) << driver.lastError();
}

TEST_F(ShellTest, TheActiveFlagFollowsTheLifeCycle) {
    ASSERT_TRUE(launchToShell());
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // Only entering the background, becoming active and terminating change the flag. Resigning
    // active keeps it true, and entering the foreground keeps it false.
    EXPECT_TRUE(state.appIsWake());
    Application::shared().resignActive();
    EXPECT_TRUE(state.appIsWake());
    Application::shared().enterBackground();
    EXPECT_FALSE(state.appIsWake());
    Application::shared().enterForeground();
    EXPECT_FALSE(state.appIsWake());
    Application::shared().becomeActive();
    EXPECT_TRUE(state.appIsWake());
    Application::shared().terminate();
    EXPECT_FALSE(state.appIsWake());
}

}  // namespace
}  // namespace marlevo
