// Sharing an application from the panel "更多": what goes to each target and what each result
// shows.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "tests/UI/App/AppDetailTestSupport.h"
#include "tests/support/ShareExpectations.h"

namespace marlevo {
namespace {

using platform::ShareResponseState;
using platform::ShareTarget;
using platform::Value;

class AppDetailShareTest : public AppDetailTest {
protected:
    // Runs after the base constructor and calls answer for KVR3102 again, so every test here sees
    // the detail "钢易通 Pro" instead of the default "钢易通". Its ID holds a space, an ampersand and a
    // slash, which must come out percent-encoded in the share link. Its QR code is an http image.
    AppDetailShareTest() {
        testsupport::connectShareClient();
        answer("KVR3102", R"({"STATE":0,"APP_NAME":"钢易通 Pro","ID":"a b&c/1",
            "TWO_DIMENSION_CODE":"http://img.example/qr.png"})");
    }
};

// Before the first tap there is no panel, so activityView is only set once the share button (bar
// tag 1) is tapped.
TEST_F(AppDetailShareTest, ThePanelIsMoreWithFiveButtonsThreeALine) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    EXPECT_FALSE(screen->activityView());
    ASSERT_TRUE(driver_->tap(barButton(*screen, 1)));
    auto panel = screen->activityView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShown());
    // The favourite button comes first, then the four share targets. It has no pressed picture,
    // hence its empty third field.
    ASSERT_NO_FATAL_FAILURE(
        testsupport::expectMorePanel(*panel, {{"收藏", "night_menu_btn_collection", ""},
                                              {"QQ好友", "qqicon", "qqiconpressdown"},
                                              {"微信朋友圈", "friendsicon", "friendsiconpressdown"},
                                              {"微信好友", "weixinicon", "weixiniconpressdown"},
                                              {"新浪微博", "sinaicon", "sinaiconpressdown"}}));
    // Index 3 (微信好友) has the same x as the first button but lies lower: with three buttons a line,
    // the fourth starts the second line.
    EXPECT_EQ(panel->buttons()[3]->frame().x(), panel->buttons()[0]->frame().x());
    EXPECT_GT(panel->buttons()[3]->frame().y(), panel->buttons()[0]->frame().y());
    // The cancel title is matched with the space between its two characters.
    ASSERT_TRUE(driver_->tapText("取 消"));
    EXPECT_FALSE(panel->isShown());
    // Reopening shows the very panel object built by the first tap, not a new one.
    ASSERT_TRUE(driver_->tap(barButton(*screen, 1)));
    EXPECT_EQ(screen->activityView(), panel);
}

TEST_F(AppDetailShareTest, EachTargetGetsTheEncodedLinkTheTextAndItsResultMessage) {
    // statusBarTips and editView are the flags the request must carry, result is what the share is
    // completed with, and hud is the message expected afterwards.
    struct Case {
        const char* button;
        ShareTarget target;
        bool statusBarTips;
        bool editView;
        ShareResponseState result;
        const char* hud;  // "" for none
    };
    // QQ's failure shows its error text, and the WeChat success and cancel show nothing. Sina
    // Weibo shows its own words for both success and failure.
    const std::vector<Case> cases = {
        {"微信朋友圈", ShareTarget::WeChatMoments, true, false, ShareResponseState::Success, ""},
        {"QQ好友", ShareTarget::QQFriend, false, false, ShareResponseState::Fail, "没有安装QQ"},
        {"微信好友", ShareTarget::WeChatFriend, true, false, ShareResponseState::Cancel, ""},
        {"新浪微博", ShareTarget::SinaWeibo, true, true, ShareResponseState::Success, "分享成功"},
        {"新浪微博", ShareTarget::SinaWeibo, true, true, ShareResponseState::Fail, "分享失败"},
    };
    // From the ID "a b&c/1": the space becomes %20, '&' becomes %26 and '/' becomes %2F, so the
    // raw characters cannot split the query.
    const std::string link = server_.url("appShareAction?id=a%20b%26c%2F1");
    platform::ShareClient& client = platform::ShareClient::shared();
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    for (const Case& c : cases) {
        // The trace holds the numeric result as well as the button, because Sina Weibo appears
        // twice.
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(static_cast<int>(c.result)));
        // Requests pile up on the shared client across cases, so each case checks growth by
        // exactly one from the size before its tap.
        const std::size_t shares = client.requests().size();
        tapPanelButton(*screen, c.button);
        EXPECT_FALSE(screen->activityView()->isShown());
        ASSERT_EQ(client.requests().size(), shares + 1);
        const auto* request = client.lastRequest();
        EXPECT_EQ(request->target, c.target);
        // The link follows the sentence directly, with no separator; the app name sits inside
        // single quotes.
        EXPECT_EQ(request->content.text, "我在Marlevo上发现了'钢易通 Pro',可以来这里下载" + link);
        EXPECT_EQ(request->content.url, link);
        EXPECT_EQ(request->content.title, "钢易通 Pro");
        EXPECT_EQ(request->content.image, platform::ShareImage::fromUrl("http://img.example/qr.png"));
        EXPECT_FALSE(request->content.defaultText.has_value());
        EXPECT_FALSE(request->content.description.has_value());
        EXPECT_EQ(request->content.kind, platform::ShareContentKind::WebPage);
        EXPECT_EQ(request->statusBarTips, c.statusBarTips);
        // No follow setting is written in this test, so no follow accounts are sent; the last test
        // turns them on.
        EXPECT_EQ(request->authOptions.viewStyle, 2);
        EXPECT_TRUE(request->authOptions.followAccounts.empty());
        EXPECT_EQ(request->editOptions.has_value(), c.editView);
        if (c.editView) {
            ASSERT_NO_FATAL_FAILURE(testsupport::expectSinaWeiboEditView(*request));
        }
        // Only failures carry an error. Sina Weibo's failure gets the same QQ message, yet its HUD
        // still reads 分享失败, so that text does not come from the error.
        std::optional<platform::ShareError> error;
        if (c.result == ShareResponseState::Fail) {
            error = platform::ShareError{-22, "没有安装QQ"};
        }
        // Completes the share by the request's id. Running the loop then lets the screen react and
        // post any HUD before hudText is read.
        ASSERT_TRUE(client.completeShare(request->id, c.result, error));
        environment_.loop().runUntilIdle();
        EXPECT_EQ(hudText(), c.hud);
        // Moves the clock 2 s before the next case reads hudText again.
        environment_.advance(2);
    }
}

// A failing detail reply leaves the screen without share data. Each target tap still closes the
// panel, but nothing is sent and no share link exists.
TEST_F(AppDetailShareTest, NothingIsSharedBeforeTheDetailAndOnlyAWebImageIsSent) {
    answer("KVR3102", R"({"STATE":1})");
    platform::ShareClient& client = platform::ShareClient::shared();
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    for (const char* button : {"新浪微博", "微信好友", "QQ好友", "微信朋友圈"}) {
        tapPanelButton(*screen, button);
        EXPECT_FALSE(screen->activityView()->isShown()) << button;
    }
    EXPECT_TRUE(client.requests().empty());
    EXPECT_FALSE(screen->shareLink());

    // The QR code is now a file URL. leaveAndComeBack makes the screen ask for the detail again,
    // and waitForReplies lets that reply land.
    answer("KVR3102",
           R"({"STATE":0,"APP_NAME":"钢易通","ID":"p1","TWO_DIMENSION_CODE":"file:///etc/passwd"})");
    leaveAndComeBack(*screen);
    ASSERT_TRUE(waitForReplies());
    tapPanelButton(*screen, "微信好友");
    ASSERT_EQ(client.requests().size(), 1u);
    // Only a web image is sent, so the file URL yields no image at all. The link is built from the
    // new ID "p1".
    EXPECT_FALSE(client.lastRequest()->content.image.has_value());
    EXPECT_EQ(client.lastRequest()->content.url, server_.url("appShareAction?id=p1"));
}

TEST_F(AppDetailShareTest, MomentsFollowTheSetAccountOnlyWhenTheSettingsTurnItOn) {
    // The follow setting is read from Services.plist in the resources directory; it is removed
    // first so the write starts from nothing.
    const std::filesystem::path settings = platform::AppEnvironment::current().resources() / "Services.plist";
    std::filesystem::remove(settings);
    ASSERT_TRUE(platform::PropertyList::writeFile(
        settings,
        Value::dictionary({{"WeChatMomentsFollow", true}, {"WeChatMomentsFollowAccount", "marlevo"}})));
    platform::ShareClient& client = platform::ShareClient::shared();
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    tapPanelButton(*screen, "微信朋友圈");
    ASSERT_NE(client.lastRequest(), nullptr);
    const auto& follows = client.lastRequest()->authOptions.followAccounts;
    // There must be exactly one follow entry, keyed by WeChatMoments, and it must hold the single
    // account "marlevo".
    ASSERT_EQ(follows.count(ShareTarget::WeChatMoments), 1u);
    EXPECT_EQ(follows.at(ShareTarget::WeChatMoments),
              std::vector<platform::ShareFollowAccount>{platform::ShareFollowAccount{"marlevo"}});
    // With the setting still on, another target is sent no follow accounts.
    tapPanelButton(*screen, "QQ好友");
    EXPECT_TRUE(client.lastRequest()->authOptions.followAccounts.empty());
}

}  // namespace
}  // namespace marlevo
