// The app screen's footer download, its favourite and the login gate in front of them.

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/UI/User/LoginViewController.h"
#include "tests/UI/App/AppDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;
using Fields = std::map<std::string, std::string>;

// Tests the app screen's footer download button, the favourite button on its share panel, and the
// login gate in front of the favourite and the comment entry. Each test opens a screen on a record
// through the AppDetailTest fixture, taps through the driver and waits for the fake server's
// replies. It then checks the addresses handed to the application, the forms sent for each adapter
// and the HUD text. Opened addresses and sent forms build up across loop iterations, so each case
// reads its counts before acting and compares against them. The favourite cases depend on their
// order.
class AppDetailActionsTest : public AppDetailTest {
protected:
    platform::Application& application() { return platform::Application::shared(); }
    // True only when the screen presents a navigation controller whose top controller is the login
    // screen; the gate wraps the login screen in a navigation controller of its own.
    bool presentsLogin(AppDetailViewController& screen) {
        auto navigation =
            std::dynamic_pointer_cast<platform::NavigationController>(screen.presentedViewController());
        return navigation && std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
    }
};

TEST_F(AppDetailActionsTest, DownloadOpensOnlyWebAndInstallAddressesAndCountsThem) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Only http, https, itms-services and itms-apps addresses are opened. The scheme match ignores
    // case, as the upper-case ITMS-APPS entry shows, and the empty address opens nothing.
    const Case cases[] = {
        {"https://dl.example.com/p1.ipa", true},
        {"http://dl.example.com/p1.ipa", true},
        {"itms-services://?action=download-manifest&url=https://dl.example.com/p1.plist", true},
        {"ITMS-APPS://itunes.example.com/app/id1", true},
        {"tel:10086", false},
        {"mailto:a@example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://dl.example.com/p1.ipa", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Baselines are taken before each case because the application's opened list and the sent
        // forms accumulate over the whole loop.
        const std::size_t opened = application().openedURLs().size();
        const std::size_t counted = sentApps("KVR3113").size();
        auto screen = open(record(Value::dictionary({{"ID", "p1"}, {"URL", c.url}})));
        ASSERT_TRUE(driver_->tapText("下载"));
        ASSERT_TRUE(waitForReplies());
        // A refused scheme neither opens the address nor sends the KVR3113 form; an accepted one
        // adds exactly one of each.
        EXPECT_EQ(application().openedURLs().size(), opened + (c.opened ? 1 : 0));
        if (c.opened) {
            EXPECT_EQ(application().openedURLs().back(), c.url);
            ASSERT_EQ(sentApps("KVR3113").size(), counted + 1);
            // Logged out: no "TOKEN" at all.
            EXPECT_EQ(
                sentApps("KVR3113").back().form,
                (Fields{
                    {"ADAPTER", "KVR3113"}, {"OBJ_ID", "p1"}, {"SIGNATURE", "sig-1"}, {"TYPE", "DOWNLOAD"}}));
        } else {
            EXPECT_EQ(sentApps("KVR3113").size(), counted);
        }
        // Each case opens its own screen, so this one is popped without animation before the next.
        navigation_->popViewController(false);
    }
}

TEST_F(AppDetailActionsTest, ARecordWithoutAnAddressTakesTheDetailRepliesAddress) {
    // The record carries only an ID, so the address can come only from this detail reply.
    answer("KVR3102", R"({"STATE":0,"ID":"p1","URL":"https://dl.example.com/banner.ipa"})");
    logIn("tok-1");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    EXPECT_EQ(screen->downloadAddress(), "https://dl.example.com/banner.ipa");
    ASSERT_TRUE(driver_->tapText("下载"));
    ASSERT_TRUE(waitForApps("KVR3113", 1));
    EXPECT_EQ(application().openedURLs().back(), "https://dl.example.com/banner.ipa");
    // Logged in, the KVR3113 form carries the token, unlike the logged-out form in the previous
    // test, which has no TOKEN key at all.
    EXPECT_EQ(sentApps("KVR3113").back().field("TOKEN"), "tok-1");

    // The record's own address comes first.
    auto listed = open(record(Value::dictionary({{"ID", "p1"}, {"URL", "https://dl.example.com/own.ipa"}})));
    EXPECT_EQ(listed->downloadAddress(), "https://dl.example.com/own.ipa");
}

TEST_F(AppDetailActionsTest, TheCountsReplyAsksForTheDetailAgainOrShowsWhyNot) {
    struct Case {
        const char* name;
        std::optional<std::string> reply;  // none: the connection drops
        const char* hud;
        bool detailAgain;
    };
    // A STATE of the string "5" still counts as a refusal and shows MSG. Only a success sends the
    // detail request again, and a reply that is not a JSON object shows nothing.
    const std::vector<Case> cases = {
        {"counted", R"({"STATE":0})", "", true},
        {"refused", R"({"STATE":"5","MSG":"下载太频繁"})", "下载太频繁", false},
        {"not an object", R"([1])", "", false},
        {"failed", std::nullopt, "请求失败", false},
    };
    // One screen serves all cases, so each case queues its own reply and counts detail requests
    // from its own baseline.
    auto screen = open(record(Value::dictionary({{"ID", "p1"}, {"URL", "https://dl.example.com/p1.ipa"}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) {
            answerOnce("KVR3113", *c.reply);
        } else {
            server_.queueReply(kAppsPath, "KVR3113",
                               testsupport::FixtureReply(200, "text/html").droppingConnection());
        }
        const std::size_t details = sentApps("KVR3102").size();
        ASSERT_TRUE(driver_->tapText("下载"));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(sentApps("KVR3102").size(), details + (c.detailAgain ? 1 : 0));
        // Two seconds let this case's HUD go before the next case reads hudText.
        environment_.advance(2);
    }
}

TEST_F(AppDetailActionsTest, TheGateShowsTheLoginScreenAndNothingElseWhileLoggedOut) {
    // The fixture starts logged out, so both gated actions must stop at the login screen.
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    tapPanelButton(*screen, "收藏");
    EXPECT_TRUE(presentsLogin(*screen));
    EXPECT_EQ(hudText(), "");
    // Dismissing the login makes the screen ask for its data again; waiting for those replies
    // keeps them out of the steps that follow.
    screen->presentedViewController()->dismissViewController(false);
    environment_.loop().runUntilIdle();
    ASSERT_TRUE(waitForReplies());

    ASSERT_TRUE(driver_->tapText("评价"));
    ASSERT_TRUE(driver_->tapText("我来评价"));
    EXPECT_TRUE(presentsLogin(*screen));
    // The text view must not take the keyboard behind the login screen, and neither the favourite
    // (KVR3112) nor a comment (KVR3101) is sent.
    EXPECT_FALSE(screen->commentTextView()->isFirstResponder());
    EXPECT_TRUE(sentApps("KVR3112").empty());
    EXPECT_TRUE(sentApps("KVR3101").empty());
}

TEST_F(AppDetailActionsTest, TheFavouriteFollowsTheDetailAndEachOutcome) {
    logIn("tok-2");
    // FAVORITE_STATUS A in the detail marks the app as already a favourite, which the button shows
    // with its cancel title and the collected image.
    answer("KVR3102", R"({"STATE":0,"ID":"p1","FAVORITE_STATUS":"A"})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    EXPECT_EQ(screen->shouCangBtn()->titleLabel().text(), "取消收藏");
    EXPECT_EQ(screen->shouCangBtn()->imageButton().currentImage()->name(), "menu_btn_collectioned");

    struct Case {
        const char* name;
        std::optional<std::string> reply;  // none: the connection drops
        const char* typeSent;
        const char* hud;
        const char* button;
    };
    // The button's state carries over, so order matters. The first tap removes the favourite and
    // sends TYPE B. From then on the button reads 收藏 and each tap sends A, and only the last
    // case's success turns it back to 取消收藏.
    const std::vector<Case> cases = {
        {"removed", R"({"STATE":0})", "B", "取消收藏成功", "收藏"},
        {"refused", R"({"STATE":1,"MSG":"请先登录"})", "A", "请先登录", "收藏"},
        {"failed", std::nullopt, "A", "请求失败", "收藏"},
        {"not an object", R"([0])", "A", "", "收藏"},
        {"added", R"({"STATE":0})", "A", "收藏成功", "取消收藏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) {
            answerOnce("KVR3112", *c.reply);
        } else {
            server_.queueReply(kAppsPath, "KVR3112",
                               testsupport::FixtureReply(200, "text/html").droppingConnection());
        }
        const std::size_t sent = sentApps("KVR3112").size();
        // Holding the replies lets the test see the loading HUD, with the panel already closed,
        // while the request is in flight.
        server_.holdReplies();
        // The panel button is found by the title the previous case left, so the tap follows the
        // current state.
        tapPanelButton(*screen, screen->shouCangBtn()->titleLabel().text());
        EXPECT_FALSE(screen->activityView()->isShown());
        EXPECT_EQ(hudText(), "加载中");
        ASSERT_TRUE(waitForApps("KVR3112", sent + 1));
        server_.releaseReplies();
        EXPECT_EQ(sentApps("KVR3112").back().form, (Fields{{"ADAPTER", "KVR3112"},
                                                           {"OBJ_ID", "p1"},
                                                           {"SIGNATURE", "sig-1"},
                                                           {"TOKEN", "tok-2"},
                                                           {"TYPE", c.typeSent}}));
        ASSERT_TRUE(waitForReplies());
        // One more second lets the outcome's HUD replace the loading one.
        environment_.advance(1);
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(screen->shouCangBtn()->titleLabel().text(), c.button);
        environment_.advance(2);
    }
}

TEST_F(AppDetailActionsTest, TheLoadingHudGoesWhenNothingIsSent) {
    logIn("tok-2");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    // With the network unreachable, the tap sends nothing and the loading HUD must not stay up.
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
    environment_.loop().runUntilIdle();
    tapPanelButton(*screen, "收藏");
    environment_.advance(1);
    EXPECT_EQ(hudText(), "");
    EXPECT_TRUE(sentApps("KVR3112").empty());
}

}  // namespace
}  // namespace marlevo
