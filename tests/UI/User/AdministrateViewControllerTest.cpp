// The Mine tab: its menu, the header card logged out and in, the user's information that belongs
// to its login, the rows that open screens by class name, the update check and sharing the client.

#include "src/UI/User/AdministrateViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeiboClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/AboutViewController.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "src/UI/User/UserCenterViewController.h"
#include "src/UI/User/UserInfoShowView.h"
#include "tests/UI/User/MineShell.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ShareExpectations.h"

namespace marlevo {
namespace {

using platform::ShareResponseState;
using platform::ShareTarget;
using platform::Value;
using testsupport::FixtureReply;

// Wires the shell and the screen registry before any test opens the tab, and keeps the tab's root
// in mine_ for the helpers.
class MineTest : public testsupport::ClientFixture {
protected:
    // shell_ and registerStep_ are built before this body runs, because members are initialised
    // first. Only three class names get factories, so a menu row naming any other class opens
    // nothing. The registration factory records each argument it is given in
    // registerStep_.arguments.
    MineTest() {
        platform::Application::shared().setDelegate(shell_);
        platform::ScreenRegistry& registry = platform::ScreenRegistry::shared();
        registry.add("UserCenterViewController", [](const std::string&) {
            return platform::ViewController::make<UserCenterViewController>();
        });
        registry.add("AboutViewController", [](const std::string&) {
            return platform::ViewController::make<AboutViewController>();
        });
        registry.add("RegisterOneStepViewController", registerStep_.factory());
    }

    // The tab's root, as the shell shows it.
    std::shared_ptr<AdministrateViewController> open() {
        // setViewControllers replaces the whole stack with the tab root. The run to idle lets it
        // appear, and that appearance is what starts the user-info load when someone is logged in.
        mine_ = platform::ViewController::make<AdministrateViewController>();
        navigation_->setViewControllers({mine_}, false);
        environment_.loop().runUntilIdle();
        return mine_;
    }
    // Pushing and then popping a plain screen makes the same mine_ disappear and appear again
    // without being rebuilt. Each such appearance is what sends the next KVR2108 request.
    void reappear() {
        navigation_->pushViewController(platform::ViewController::make<platform::ViewController>(), false);
        environment_.loop().runUntilIdle();
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
    void tapRow(int section, int row) {
        // The row's view is tapped as a user would. On failure the driver's error is printed, and
        // the loop runs so a push or presentation has finished before the next check.
        ASSERT_TRUE(driver_->tap(*mine_->tableView()->viewForRow({section, row}))) << driver_->lastError();
        environment_.loop().runUntilIdle();
    }
    UserInfoShowView& header() { return *mine_->infoShowView(); }
    std::string name() { return header().nameLabel()->text(); }
    std::vector<testsupport::RecordedRequest> userInfoRequests() const {
        return sentTo(kAccountPath, "KVR2108");
    }
    // The login screen arrives wrapped in a navigation controller. This gives that controller's
    // root, or null when nothing is presented or the presented screen is not a navigation
    // controller.
    std::shared_ptr<platform::ViewController> presentedRoot() {
        auto presented =
            std::dynamic_pointer_cast<platform::NavigationController>(mine_->presentedViewController());
        return presented ? presented->viewControllers().front() : nullptr;
    }

    // Built from the base fixture's window_, which already exists because base classes are
    // constructed before members.
    std::shared_ptr<MineShell> shell_ = std::make_shared<MineShell>(window_);
    MadeScreens registerStep_;
    // Empty until open. The avatar-layout test relies on this to choose between opening the tab
    // and reappearing.
    std::shared_ptr<AdministrateViewController> mine_;
};

// The three groups hold 3, 3 and 1 rows, which makes seven.
TEST_F(MineTest, TheMenuHasSevenRowsInThreeGroups) {
    struct Row {
        const char* title;
        const char* icon;
        const char* back;
        const char* line;
        const char* className;  // "" for rows that act
    };
    // Each group's last row has "NO" for its line and every other row has "YES". The line flag
    // then decides the line image checked below.
    const std::vector<std::vector<Row>> expected = {
        {{"个人中心", "ico-my0", "box-border-top.jpg", "YES", "UserCenterViewController"},
         {"我的收藏", "ico-my1", "box-border-mid.jpg", "YES", "UserCollectViewController"},
         {"我的消息", "ico-my2", "box-border-bottom", "NO", "UserMessageViewController"}},
        {{"反馈与建议", "ico-my3", "box-border-top.jpg", "YES", "UserFeedBackViewController"},
         {"关于Marlevo", "ico-my4", "box-border-mid.jpg", "YES", "AboutViewController"},
         {"把Marlevo告诉朋友", "ico-my5", "box-border-bottom", "NO", ""}},
        {{"检测升级", "ico-my6", "box-borde", "NO", ""}},
    };
    open();
    EXPECT_EQ(mine_->title(), "我的");
    // The table starts at y 85, which is 10 + 75, just under the header card. Its height is 568 -
    // 201 = 367.
    EXPECT_EQ(mine_->infoShowView()->frame(), platform::Rect(10, 10, 300, 75));
    EXPECT_EQ(mine_->tableView()->frame(), platform::Rect(0, 85, 320, 568 - 201));
    // The row data is checked before the cells, and an ASSERT stops at a size mismatch, so the
    // indexing below never runs past the data.
    ASSERT_EQ(mine_->listDatasArr().size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(mine_->listDatasArr()[s].size(), expected[s].size());
        for (std::size_t r = 0; r < expected[s].size(); ++r) {
            const Row& want = expected[s][r];
            SCOPED_TRACE(want.title);
            const Value& row = mine_->listDatasArr()[s][r];
            EXPECT_EQ(row["DATA_DIC_TITLE_KEY"].stringValue(), want.title);
            EXPECT_EQ(row["DATA_DIC_ICON_KEY"].stringValue(), want.icon);
            EXPECT_EQ(row["DATA_DIC_BACK_IMG_KEY"].stringValue(), want.back);
            EXPECT_EQ(row["DATA_DIC_LINE_KEY"].stringValue(), want.line);
            EXPECT_EQ(row["DATA_DIC_JIANTOU_KEY"].stringValue(), "YES");
            EXPECT_EQ(row["DATA_DIC_CLASS_KEY"].stringValue(), want.className);

            // A cell of any other class fails the ASSERT_NE instead of crashing on the casts that
            // follow.
            auto* cell = dynamic_cast<UserCenterListTableViewCell*>(
                mine_->tableView()->cellForRowAtIndexPath({static_cast<int>(s), static_cast<int>(r)}).get());
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->contentTextLabel()->text(), want.title);
            EXPECT_EQ(cell->contentTextLabel()->frame(), platform::Rect(60, 12, 200, 20));
            EXPECT_EQ(cell->contentTextLabel()->font(), platform::Font::named("Helvetica", 15));
            EXPECT_EQ(cell->contentTextLabel()->textColor(), colorWithHexString("141414"));
            EXPECT_EQ(cell->iconImgView()->imageName(), want.icon);
            EXPECT_EQ(cell->backImgView()->imageName(), want.back);
            EXPECT_EQ(cell->jiantouImgView()->imageName(), "jiantou.png");
            // A row marked "YES" shows "news_line_center". A row marked "NO" has no line image
            // name at all.
            EXPECT_EQ(cell->lineImgView()->imageName(),
                      std::string(want.line) == "YES" ? "news_line_center" : "");
        }
    }
    // The row height is read from the table for one row only.
    EXPECT_EQ(mine_->tableView()->rectForRowAtIndexPath({1, 0}).height(), 44);
}

TEST_F(MineTest, LoggedOutTheHeaderOffersLoginAndOnlyTheUserCentreAsksForIt) {
    open();
    EXPECT_FALSE(header().loginBtn()->isHidden());
    EXPECT_FALSE(header().registerBtn()->isHidden());
    EXPECT_TRUE(header().nameLabel()->isHidden());
    EXPECT_TRUE(header().iconImgView()->isHidden());
    EXPECT_EQ(header().registerBtn()->frame(), platform::Rect(15, 15, 120, 40));
    EXPECT_EQ(header().loginBtn()->frame(), platform::Rect(165, 15, 120, 40));
    // A single page view, named with the title and the class, must be recorded when the tab first
    // appears logged out.
    EXPECT_TRUE(shell_->barShown());
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"我的-[AdministrateViewController]"});

    // The user centre is behind the login: the login screen comes, nothing is pushed.
    tapRow(0, 0);
    // The login screen is presented while the stack stays at the root alone. It is dismissed
    // before the next tap so that later rows are tapped on the tab itself.
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presentedRoot()));
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    mine_->dismissViewController(false);
    environment_.loop().runUntilIdle();

    // Other rows open their screens without it; a class not built yet opens nothing.
    tapRow(1, 1);
    // AboutViewController is pushed because the fixture registered a factory for it.
    EXPECT_TRUE(std::dynamic_pointer_cast<AboutViewController>(navigation_->topViewController()));
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();
    // These rows name UserCollectViewController and UserMessageViewController, neither of which is
    // registered, so mine_ stays on top.
    for (int row : {1, 2}) {
        tapRow(0, row);
        EXPECT_EQ(navigation_->topViewController(), mine_);
    }

    // "登录" presents the login screen, "注册" pushes the first step of the registration.
    ASSERT_TRUE(driver_->tapText("登录"));
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presentedRoot()));
    mine_->dismissViewController(false);
    environment_.loop().runUntilIdle();
    ASSERT_TRUE(driver_->tapText("注册"));
    environment_.loop().runUntilIdle();
    // The registration step gets the argument "0" and is pushed onto the stack, not presented.
    EXPECT_EQ(registerStep_.arguments, std::vector<std::string>{"0"});
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);

    // Every check so far ran logged out, and none of it sent a KVR2108 request.
    EXPECT_TRUE(userInfoRequests().empty());  // nothing asked while logged out
}

TEST_F(MineTest, TheUpdateRowChecksByHand) {
    open();
    tapRow(2, 0);
    // Tapping the row hands one check to the shell, recorded as "A", and pushes nothing.
    EXPECT_EQ(shell_->checks, std::vector<std::string>{"A"});
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(MineTest, LoggedInEachAppearanceLoadsTheUserAndANameBelongsToItsLogin) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // The reply is queued before open, so the request sent by the first appearance is the one that
    // receives it.
    logIn("token-1");
    server_.queueReply(kAccountPath, "KVR2108", json(R"({"STATE":0,"NICK_NAME":"小马"})"));
    open();
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(header().nameLabel()->isHidden());
    EXPECT_TRUE(header().loginBtn()->isHidden());
    EXPECT_EQ(name(), "小马");
    // The reply carries no phone number, so the number shown comes from the login state that logIn
    // set up.
    EXPECT_EQ(header().loginIDLabel()->text(), "13800000001");
    ASSERT_EQ(userInfoRequests().size(), 1u);
    // The form holds only the adapter, the signature and the token of the current login.
    EXPECT_EQ(userInfoRequests()[0].form,
              (std::map<std::string, std::string>{
                  {"ADAPTER", "KVR2108"}, {"SIGNATURE", "sig-1"}, {"TOKEN", "token-1"}}));
    EXPECT_EQ(mine_->userInfoDict()["NICK_NAME"].stringValue(), "小马");

    // A failed load, a refusal and a reply of another kind keep the name; no message shows.
    for (const FixtureReply& reply :
         {FixtureReply(500, "text/html", ""), json(R"({"STATE":3,"MSG":"no"})"), json(R"(["小马2"])")}) {
        server_.queueReply(kAccountPath, "KVR2108", reply);
        reappear();
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(name(), "小马");
        EXPECT_EQ(hudText(), "");
    }
    EXPECT_EQ(userInfoRequests().size(), 4u);

    // A reply without a text name leaves the line empty.
    server_.queueReply(kAccountPath, "KVR2108", json(R"({"STATE":0,"NICK_NAME":12})"));
    reappear();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(name(), "");

    // Another login never sees the name of the one before, even while its own load fails.
    server_.queueReply(kAccountPath, "KVR2108", json(R"({"STATE":0,"NICK_NAME":"老王"})"));
    reappear();
    ASSERT_TRUE(waitForReplies());
    // Logging out and reappearing brings back the login buttons.
    state.userLoginOut();
    reappear();
    EXPECT_TRUE(header().nameLabel()->isHidden());
    EXPECT_FALSE(header().loginBtn()->isHidden());
    // A new token then stands for another login. Its load fails, yet the name stays empty both
    // before and after the reply arrives, and userInfoDict is left as an empty dictionary.
    state.setToken("token-2");
    server_.reply(kAccountPath, "KVR2108", FixtureReply(500, "text/html", ""));
    reappear();
    EXPECT_EQ(name(), "");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(name(), "");
    EXPECT_EQ(mine_->userInfoDict(), Value::dictionary());
}

// The number label is 20 tall. Centring it on the avatar's midline at 10 + 55 / 2 = 37.5 puts its
// top at 27.5. The cases go named, unnamed, unnamed, named, so the label must also move back down.
TEST_F(MineTest, WithoutANickNameThePhoneNumberIsCentredOnTheAvatar) {
    struct Case {
        const char* reply;
        const char* name;
        platform::Rect phone;  // in the header card
    };
    // The avatar: (15, 10, 55, 55), its centre at y 37.5. Under a name (20 to 40) the number
    // keeps its line at y 40; alone it is centred on the avatar: 37.5 - 10.
    const Case cases[] = {
        {R"({"STATE":0,"NICK_NAME":"小马"})", "小马", platform::Rect(95, 40, 200, 20)},
        {R"({"STATE":0})", "", platform::Rect(95, 27.5, 200, 20)},
        {R"({"STATE":0,"NICK_NAME":""})", "", platform::Rect(95, 27.5, 200, 20)},
        {R"({"STATE":0,"NICK_NAME":"老王"})", "老王", platform::Rect(95, 40, 200, 20)},
    };
    logIn("token-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server_.queueReply(kAccountPath, "KVR2108", json(c.reply));
        // The first case opens the tab and the rest reappear it, so a single header goes through
        // all four replies.
        if (mine_) {
            reappear();
        } else {
            open();
        }
        ASSERT_TRUE(waitForReplies());
        // Frames are read only after a layout pass, because the position depends on a reply that
        // has just arrived.
        window_->layoutIfNeeded();
        EXPECT_EQ(name(), c.name);
        EXPECT_EQ(header().loginIDLabel()->text(), "13800000001");
        EXPECT_EQ(header().loginIDLabel()->frame(), c.phone);
        EXPECT_EQ(header().iconImgView()->frame(), platform::Rect(15, 10, 55, 55));
        // For the unnamed cases the centres are also compared in window coordinates, not just
        // inside the card.
        if (*c.name == '\0') {
            EXPECT_DOUBLE_EQ(header().loginIDLabel()->frameInWindow().midY(),
                             header().iconImgView()->frameInWindow().midY());
        }
    }
}

// The reply is held until the request has gone out under token-1. The token then changes, and when
// the reply is released it must not fill the name or userInfoDict.
TEST_F(MineTest, AReplyForALoginThatHasEndedIsDropped) {
    logIn("token-1");
    server_.reply(kAccountPath, "KVR2108", json(R"({"STATE":0,"NICK_NAME":"甲"})"));
    server_.holdReplies();
    open();
    ASSERT_TRUE(waitForSent("KVR2108"));
    ManagerGlobeUntil::sharedManager().setToken("token-2");
    server_.releaseReplies();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(name(), "");
    EXPECT_EQ(mine_->userInfoDict(), Value::dictionary());
}

class MineShareTest : public MineTest {
protected:
    // Connects the share client before any of these tests taps a share button.
    MineShareTest() { testsupport::connectShareClient(); }
    // Taps the first panel button whose title matches and returns at once, so the FAIL below is
    // reached only when no button matches.
    void tapPanelButton(const std::string& title) {
        for (const auto& button : mine_->activityView()->buttons()) {
            if (button->titleLabel().text() == title) {
                button->tap();
                environment_.loop().runUntilIdle();
                return;
            }
        }
        FAIL() << "no panel button " << title;
    }
};

// No panel exists before the first tap. The second tap must show the same panel object, which the
// pointer comparison checks.
TEST_F(MineShareTest, OnePanelMadeOnTheFirstTapWithFourTargetsThreeALine) {
    open();
    EXPECT_FALSE(mine_->activityView());
    tapRow(1, 2);
    auto panel = mine_->activityView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShown());
    // The panel is added to the window itself, not to the tab's view.
    EXPECT_EQ(panel->superview(), window_.get());
    ASSERT_NO_FATAL_FAILURE(
        testsupport::expectMorePanel(*panel, {{"QQ好友", "qqicon", "qqiconpressdown"},
                                              {"微信朋友圈", "friendsicon", "friendsiconpressdown"},
                                              {"微信好友", "weixinicon", "weixiniconpressdown"},
                                              {"新浪微博", "sinaicon", "sinaiconpressdown"}}));
    // The title of the cancel button includes the space between its two characters.
    ASSERT_TRUE(driver_->tapText("取 消"));
    EXPECT_FALSE(panel->isShown());
    tapRow(1, 2);
    EXPECT_EQ(mine_->activityView(), panel);
    EXPECT_TRUE(panel->isShown());
}

TEST_F(MineShareTest, DirectSharesCarryTheDownloadPageAndShowOnlyFailures) {
    struct Case {
        const char* button;
        ShareTarget target;
        bool statusBarTips;
        ShareResponseState result;
        const char* hud;
    };
    // Only the Fail case shows a message, and that message is the error text passed to
    // completeShare.
    const std::vector<Case> cases = {
        {"微信朋友圈", ShareTarget::WeChatMoments, true, ShareResponseState::Success, ""},
        {"QQ好友", ShareTarget::QQFriend, false, ShareResponseState::Fail, "没有安装QQ"},
        {"微信好友", ShareTarget::WeChatFriend, true, ShareResponseState::Cancel, ""},
    };
    platform::ShareClient& client = platform::ShareClient::shared();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        tapRow(1, 2);
        tapPanelButton(c.button);
        const auto* request = client.lastRequest();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->target, c.target);
        EXPECT_FALSE(request->editOptions);
        EXPECT_EQ(request->statusBarTips, c.statusBarTips);
        // The client's own authorisation view, and no authorisation manager for a direct share.
        EXPECT_EQ(request->authOptions.viewStyle, 2);
        // authManagerViewDelegate is a weak pointer. expired() holds when none was set or when it
        // has already gone.
        EXPECT_TRUE(request->authOptions.authManagerViewDelegate.expired());
        EXPECT_EQ(request->content.title, "Marlevo");
        EXPECT_EQ(request->content.url, server_.url("download.jsp"));
        ASSERT_TRUE(request->content.text);
        EXPECT_FALSE(request->content.text->empty());
        ASSERT_TRUE(request->content.image);
        EXPECT_EQ(request->content.image->file.filename(), "icon-80.png");
        std::optional<platform::ShareError> error;
        if (c.result == ShareResponseState::Fail) {
            // The -3 code and its message go to the client. The HUD is expected to show that
            // message text.
            error = platform::ShareError{-3, "没有安装QQ"};
        }
        ASSERT_TRUE(client.completeShare(request->id, c.result, error));
        environment_.loop().runUntilIdle();
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_TRUE(shell_->barShown());
        // The clock moves 2 s before the next case taps the row again.
        environment_.advance(2);
    }
}

TEST_F(MineShareTest, SinaWeiboHidesTheBarOnlyWithoutItsAppAndAnyResultBringsItBack) {
    struct Case {
        bool appInstalled;
        ShareResponseState result;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {false, ShareResponseState::Success, "分享成功"},
        {true, ShareResponseState::Fail, "分享失败"},
        {false, ShareResponseState::Cancel, ""},
    };
    platform::ShareClient& client = platform::ShareClient::shared();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        platform::WeiboClient::shared().setAppInstalled(c.appInstalled);
        tapRow(1, 2);
        tapPanelButton("新浪微博");
        environment_.advance(0.5);
        // After 0.5 s the bar is hidden only when the app is not installed. The completion below
        // must show it again whatever the result.
        EXPECT_EQ(shell_->barShown(), c.appInstalled);
        const auto* request = client.lastRequest();
        ASSERT_NE(request, nullptr);
        ASSERT_NO_FATAL_FAILURE(testsupport::expectSinaWeiboEditView(*request));
        const std::string page = server_.url("download.jsp");
        ASSERT_TRUE(request->content.text);
        // The last page.size() + 1 characters must be a space followed by the page. For a
        // 30-character page in a 100-character text, substr(69) takes 31 characters. A text
        // shorter than that makes the position wrap around, and substr then throws.
        EXPECT_EQ(request->content.text->substr(request->content.text->size() - page.size() - 1), " " + page);
        ASSERT_TRUE(request->content.url);
        EXPECT_NE(*request->content.url, page);
        // rfind(page, 0) can only match at position 0, so this is a starts-with test. Together
        // with the EXPECT_NE, the address must be the page with something after it.
        EXPECT_EQ(request->content.url->rfind(page, 0), 0u);  // another address of the same page

        ASSERT_TRUE(client.completeShare(request->id, c.result));
        environment_.advance(0.5);
        EXPECT_TRUE(shell_->barShown());
        EXPECT_EQ(hudText(), c.hud);
        environment_.advance(2);
    }
}

}  // namespace
}  // namespace marlevo
