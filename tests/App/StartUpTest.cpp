/*
 * Launch tests of the app delegate's start-up. An alert raised by a push during the splash must
 * stay above the built shell and take taps, scroll indicators keep or lose their alpha, leftovers
 * of interrupted atomic writes are removed at start, and start-up stops when URL_Config.plist has
 * no BASEURL. The fixture's scripted server gates the launch: holdReplies and releaseReplies let a
 * test act while start-up waits on its first request. placeFromTop reads the window's subview
 * order to compare which view lies above which.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "tests/App/LaunchFixture.h"
#include "tests/support/ScreenDriver.h"

namespace marlevo {
namespace {

namespace fs = std::filesystem;
using platform::AlertView;
using platform::Application;
using platform::Value;
using testing::LaunchFixture;

class StartUpTest : public LaunchFixture {
protected:
    // Where a view lies among the window's subviews, counted from the top (0 = top-most).
    std::size_t placeFromTop(const platform::View& view) const {
        const auto& subviews = delegate_->window()->subviews();
        for (std::size_t i = 0; i < subviews.size(); ++i) {
            // The search walks from the end of subviews because the last subview is drawn on top.
            if (subviews[subviews.size() - 1 - i].get() == &view) {
                return i;
            }
        }
        // A view that is not a subview gets subviews.size(), which ranks below every real place.
        // For example, with three subviews the last one is 0 and the first is 2, and a missing
        // view gets 3.
        return subviews.size();
    }
};

TEST_F(StartUpTest, AnAlertRaisedDuringTheSplashStaysOnTopOfTheShellAndTakesTaps) {
    scriptRegistration();
    scriptUpToDate();
    // Holding the replies keeps start-up waiting after its first request, so the notification
    // below arrives while the splash is still up.
    server_.holdReplies();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(server_.waitForRequests(loop(), 1));
    // The push carries an alert text and, under "xg", a message id. It is expected to raise an
    // alert titled "通知" even before the shell exists.
    Application::shared().deliverRemoteNotification(
        Value::dictionary({{"aps", Value::dictionary({{"alert", "启动时的通知"}})},
                           {"xg", Value::dictionary({{"bid", "9"}})}}));
    loop().runUntilIdle();
    const std::shared_ptr<AlertView> alert = AlertView::top();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->title(), "通知");

    server_.releaseReplies();
    ASSERT_TRUE(runUntilShell());
    ASSERT_NE(delegate_->filterView(), nullptr);
    // Once the shell is built, the alert must be the top-most subview, above both the tab bar and
    // the first tab's root view.
    EXPECT_EQ(placeFromTop(*alert), 0u);
    EXPECT_LT(placeFromTop(*alert), placeFromTop(*delegate_->filterView()));
    EXPECT_LT(placeFromTop(*alert), placeFromTop(*delegate_->controllers()[0]->view()));

    // Switching tabs puts another root below the bar; the alert stays over both.
    testsupport::ScreenDriver().tapText("资讯");
    loop().runUntilIdle();
    // The tap on the "资讯" tab label must not switch tabs. The index staying 0 shows that the alert
    // took the touch.
    EXPECT_EQ(delegate_->currentCtrlIndex(), 0) << "the tap went under the alert";
    EXPECT_EQ(placeFromTop(*alert), 0u);

    // A tap on its button reaches it, not the Home tab under it.
    testsupport::ScreenDriver driver;
    // A fresh driver is used so that lastError and shownControllers refer only to this tap.
    ASSERT_TRUE(driver.tapText("查看")) << driver.lastError();
    loop().runUntilIdle();
    EXPECT_EQ(AlertView::top(), nullptr);
    bool messageShown = false;
    for (const auto& controller : driver.shownControllers()) {
        // Any shown controller of the message detail type counts as the message being opened from
        // the alert's button.
        messageShown = messageShown || std::dynamic_pointer_cast<MessageDetailViewController>(controller);
    }
    EXPECT_TRUE(messageShown);
}

TEST_F(StartUpTest, ALaunchedClientKeepsTheScrollIndicatorsOfOverflowingScrollViews) {
    ASSERT_TRUE(launchToShell());
    // Each case builds a 320 by 400 scroll view holding an image view placed like a scroll
    // indicator and sets that image view's alpha to 0. The expected alpha afterwards shows whether
    // the running client put it back.
    struct Case {
        const char* name;
        int tag;
        std::uint32_t mask;
        platform::Rect indicator;
        platform::Size content;
        double alphaAfter;
    };
    // Only the overflowing, untagged cases expect alpha 1: content 900 tall against a 400-high
    // frame, or 900 wide against a 320-wide frame with tag 836914. Content that fits, or a scroll
    // view tagged 3, leaves alpha at 0. The vertical indicator sits at the right edge with a
    // flexible left margin, and the horizontal one at the bottom with a flexible top margin.
    const Case cases[] = {
        {"vertical, content taller",
         0,
         platform::AutoresizingFlexibleLeftMargin,
         {313, 0, 7, 60},
         {320, 900},
         1},
        {"vertical, content fits",
         0,
         platform::AutoresizingFlexibleLeftMargin,
         {313, 0, 7, 60},
         {320, 300},
         0},
        {"vertical, tagged scroll view",
         3,
         platform::AutoresizingFlexibleLeftMargin,
         {313, 0, 7, 60},
         {320, 900},
         0},
        {"horizontal, tag 836914, content wider",
         836914,
         platform::AutoresizingFlexibleTopMargin,
         {0, 393, 60, 7},
         {900, 400},
         1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto scrollView = platform::View::make<platform::ScrollView>(platform::Rect(0, 0, 320, 400));
        scrollView->setTag(test.tag);
        scrollView->setContentSize(test.content);
        auto indicator = platform::View::make<platform::ImageView>(test.indicator);
        indicator->setAutoresizingMask(test.mask);
        scrollView->addSubview(indicator);
        indicator->setAlpha(0);
        EXPECT_EQ(indicator->alpha(), test.alphaAfter);
    }
}

TEST_F(StartUpTest, LeftoversOfInterruptedWritesAreGoneOnceTheClientStarts) {
    const fs::path home = platform::AppEnvironment::current().home();
    const fs::path documents = home / "Documents";
    ASSERT_TRUE(platform::Files::createDirectory(documents / "DownLoad"));
    // Each leftover is named with a leading dot, the file name, ".tmp-" and sixteen hex digits.
    // One sits at the top of Documents and one in DownLoad.
    const fs::path leftovers[] = {
        documents / ".NOTIFICATION_MSG_PLIST.plist.tmp-00112233445566aa",
        documents / "DownLoad" / ".finishPlist.plist.tmp-a0a0a0a0a0a0a0a0",
    };
    // Neither kept file has the full leftover form: notes.txt has no suffix, and ".hidden.tmp-1"
    // has a one-digit suffix. Both must survive the cleanup.
    const fs::path kept[] = {documents / "DownLoad" / "notes.txt", documents / ".hidden.tmp-1"};
    for (const fs::path& path : leftovers) {
        ASSERT_TRUE(platform::Files::writeAtomically(path, std::string(1000, 'x')));
    }
    for (const fs::path& path : kept) {
        ASSERT_TRUE(platform::Files::writeAtomically(path, "keep"));
    }
    ASSERT_TRUE(launchToShell());
    for (const fs::path& path : leftovers) {
        EXPECT_FALSE(platform::Files::exists(path)) << path;
    }
    for (const fs::path& path : kept) {
        EXPECT_TRUE(platform::Files::exists(path)) << path;
    }
}

TEST_F(StartUpTest, WithoutABaseUrlTheStartUpStopsAndSaysWhichFileAndKey) {
    const fs::path folder = platform::AppEnvironment::current().resources();
    // The config is replaced with one that has both adapter keys but no BASEURL.
    fs::remove(folder / "URL_Config.plist");
    ASSERT_TRUE(platform::PropertyList::writeFile(
        folder / "URL_Config.plist",
        Value::dictionary({{"ADAPTER", "mobile/adapter"}, {"COMMON_ADAPTER", "mobile/common"}})));
    platform::LogCapture log;
    delegate_ = std::make_shared<AppDelegate>();
    Application& application = Application::shared();
    application.setDelegate(delegate_);
    // The launch must return false. It must then build no window, send no request and leave the
    // detail base URL unset.
    EXPECT_FALSE(application.launch(Value()));
    loop().runUntilIdle();

    EXPECT_TRUE(log.contains("start-up stopped: URL_Config.plist has no usable BASEURL"));
    EXPECT_EQ(delegate_->window(), nullptr);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().detailBaseUrl(), std::nullopt);
}

}  // namespace
}  // namespace marlevo
