/*
 * Exercises the shared share client from end to end. It covers registering the app and connecting
 * each connector from settings, and failing shares to connectors that are off. It checks that only
 * callback URLs whose scheme belongs to a connected connector are claimed, that direct shares wait
 * for a test to answer, and that the edit view is presented over a screen. Every result goes
 * through collect into results and arrives only when the run loop is drained, never inside the
 * call. SharingScreen plays the presenting screen and its delegate.
 */
#include "platform/services/ShareClient.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ShareEditViewController.h"
#include "platform/services/WeiboClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using State = ShareResponseState;

namespace {

// A screen that shares, restyling the edit view the way the app's screens do.
class SharingScreen : public ViewController, public ShareViewDelegate {
public:
    std::vector<std::string> told;
    // Records the title, the numeric target and whether the view is already presented. Copies of
    // both bar items are then retitled and set back, since changing a copy alone would leave the
    // bar as it was.
    void shareViewWillDisplay(ViewController& controller, ShareTarget target) override {
        told.push_back(controller.title() + " " + std::to_string(static_cast<int>(target)) +
                       (controller.presentingViewController() ? " shown" : " not shown yet"));
        auto left = *controller.navigationItem().leftBarButtonItem();
        left.title = "取消";
        controller.navigationItem().setLeftBarButtonItem(left);
        auto right = *controller.navigationItem().rightBarButtonItem();
        right.title = "发布";
        controller.navigationItem().setRightBarButtonItem(right);
    }
};

class ShareClientTest : public testsupport::EnvironmentTest {
protected:
    // Registers the app key first because, as the end of the second test shows, nothing connects
    // without it; then connects all three connectors from the shipped settings.
    void connectFromSettings() {
        const ServiceSettings& s = ServiceSettings::shared();
        share.registerApp(s.shareAppKey);
        share.connectSinaWeibo(s.sinaWeiboAppKey, s.sinaWeiboAppSecret, s.sinaWeiboRedirectUrl);
        share.connectWeChat(s.weChatAppId, s.weChatAppSecret, "WXApi");
        share.connectQQ(s.qqAppKey, "QQApiInterface", "TencentOAuth");
    }

    ShareResultCallback collect() {
        return [this](const ShareResult& result) { results.push_back(result); };
    }

    // A news article with text, title, link and image URL, also used as the expected content when
    // a recorded request is inspected.
    static ShareContent article() {
        ShareContent content;
        content.text = "副标题";
        content.title = "标题";
        content.url = "http://127.0.0.1:8080/article_view?id=7&share=Y&source=iPhone";
        content.image = ShareImage::fromUrl("http://127.0.0.1:8080/7.png");
        content.kind = ShareContentKind::News;
        return content;
    }

    ShareClient& share = ShareClient::shared();
    std::vector<ShareResult> results;
};

}  // namespace

TEST_F(ShareClientTest, ConnectorsFromTheShippedSettingsAreAllOn) {
    LogCapture log;
    connectFromSettings();
    EXPECT_TRUE(share.isRegistered());
    for (auto connector :
         {ShareClient::Connector::SinaWeibo, ShareClient::Connector::WeChat, ShareClient::Connector::QQ}) {
        EXPECT_TRUE(share.isConnected(connector));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ShareClientTest, ConnectorWithMissingSettingsStaysOffLogsOnceAndItsSharesFail) {
    LogCapture log;
    share.registerApp("fd62ea706667");
    share.connectSinaWeibo("3926810475", "", "https://example.com/cb");  // no secret
    // Connecting twice with the same missing secret still logs a single line.
    share.connectSinaWeibo("3926810475", "", "https://example.com/cb");
    share.connectWeChat("wxcefba5d68eb1c49f", "f4231f1452567e32d01cec6418b8c83f", "WXApi");
    EXPECT_FALSE(share.isConnected(ShareClient::Connector::SinaWeibo));
    EXPECT_TRUE(share.isConnected(ShareClient::Connector::WeChat));
    EXPECT_FALSE(share.isConnected(ShareClient::Connector::QQ));  // never connected
    ASSERT_EQ(log.lines().size(), 1u);
    // The logged line leaves out the connector's app key.
    EXPECT_EQ(log.lines()[0].find("3926810475"), std::string::npos);

    share.shareContent(article(), ShareTarget::SinaWeibo, {}, true, collect());
    share.shareContent(article(), ShareTarget::QQFriend, {}, false, collect());
    EXPECT_TRUE(results.empty());  // posted, not called inside
    // Both shares fail with the not-connected code on this drain: one connector lacks its secret
    // and the other was never connected.
    environment_.loop().runUntilIdle();
    ASSERT_EQ(results.size(), 2u);
    for (const ShareResult& result : results) {
        EXPECT_EQ(result.state, State::Fail);
        EXPECT_EQ(result.error.code, ShareClient::kNotConnectedErrorCode);
        EXPECT_EQ(result.error.description, ShareClient::kNotConnectedDescription);
    }
    // Failed shares are still recorded as requests, carrying the failing state.
    EXPECT_EQ(share.requests()[1].target, ShareTarget::QQFriend);
    EXPECT_EQ(share.requests()[1].result, State::Fail);

    // Without an app key nothing connects, whatever the connector's own settings.
    share.registerApp("");
    // Registering an empty key turns the client off, so even complete connector settings fail to
    // connect.
    share.connectWeChat("wxcefba5d68eb1c49f", "f4231f1452567e32d01cec6418b8c83f", "WXApi");
    EXPECT_FALSE(share.isConnected(ShareClient::Connector::WeChat));
}

TEST_F(ShareClientTest, OnlyUrlsOfConnectedConnectorsAreTaken) {
    share.registerApp("fd62ea706667");
    share.connectWeChat("wxcefba5d68eb1c49f", "f4231f1452567e32d01cec6418b8c83f", "WXApi");
    share.connectSinaWeibo("3926810475", "3ac1cc40a705d3d62bfc9ecb3ccbda01", "https://example.com/cb");
    share.connectQQ("", "QQApiInterface", "TencentOAuth");  // off
    // A URL is taken only when its scheme is a connected connector's id, compared ignoring case,
    // or "wb" plus the app key, followed by "://". An extra digit, the id used as a host, a bare
    // id without "://" and an empty URL are all refused.
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {"wxcefba5d68eb1c49f://platformId=wechat", true},
        {"WXCEFBA5D68EB1C49F://oauth?code=1", true},
        {"wb3926810475://response?id=1", true},
        {"tencent1104827360://qzapp", false},  // QQ is off
        {"wx0000000000000000://x", false},
        {"wb39268104750://x", false},
        {"http://wxcefba5d68eb1c49f/", false},
        {"wxcefba5d68eb1c49f", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(share.handleOpenURL(c.url, {}), c.taken) << c.url;
    }
    // The longer form, with a source app and an annotation, also claims a connected scheme.
    EXPECT_TRUE(share.handleOpenURL("wb3926810475://x", "com.sina.weibo", Value(), {}));
    // Every URL handed over is recorded whether taken or not, so nine cases plus this one make
    // ten.
    EXPECT_EQ(share.openedUrls().size(), std::size(cases) + 1);
}

TEST_F(ShareClientTest, DirectShareWaitsForItsResultAndIsAnsweredOnce) {
    connectFromSettings();
    ShareAuthOptions auth;
    auth.viewStyle = 2;
    auth.followAccounts[ShareTarget::WeChatMoments] = {ShareFollowAccount{"Marlevo"}};
    // A direct share with no edit view stays pending until a test answers, so draining the loop
    // yields nothing yet.
    share.shareContent(article(), ShareTarget::WeChatMoments, auth, true, collect());
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(results.empty());

    const auto* request = share.lastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->content, article());
    EXPECT_EQ(request->target, ShareTarget::WeChatMoments);
    EXPECT_TRUE(request->statusBarTips);
    EXPECT_EQ(request->authOptions.followAccounts.at(ShareTarget::WeChatMoments)[0].name, "Marlevo");
    // editOptions is set only when the share goes through the edit view.
    EXPECT_FALSE(request->editOptions.has_value());

    // The first answer wins and returns true, and a later one for the same share returns false.
    EXPECT_TRUE(share.completeLastShare(State::Fail));
    EXPECT_FALSE(share.completeLastShare(State::Success));  // already answered
    environment_.loop().runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].target, ShareTarget::WeChatMoments);
    EXPECT_EQ(results[0].state, State::Fail);
    // A failure answered without an error gets the default code and a non-empty description.
    EXPECT_EQ(results[0].error.code, ShareClient::kDefaultFailureCode);
    EXPECT_FALSE(results[0].error.description.empty());

    // A chosen error, and shares that answer by themselves.
    share.shareContent(article(), ShareTarget::QQFriend, {}, false, collect());
    share.completeLastShare(State::Fail, ShareError{-3, "网络错误"});
    // With an automatic result set, each later share answers itself with that state, and Success
    // carries an empty error.
    share.setAutomaticResult(State::Success);
    share.shareContent(article(), ShareTarget::WeChatFriend, {}, true, collect());
    share.setAutomaticResult(State::Cancel);
    share.shareContent(article(), ShareTarget::WeChatFriend, {}, true, collect());
    environment_.loop().runUntilIdle();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[1].error, (ShareError{-3, "网络错误"}));
    EXPECT_EQ(results[2].state, State::Success);
    EXPECT_EQ(results[2].error, ShareError{});
    EXPECT_EQ(results[3].state, State::Cancel);
    // An id that names no share is refused.
    EXPECT_FALSE(share.completeShare(99, State::Success));
}

TEST_F(ShareClientTest, EditViewIsRestyledBeforeItShowsAndItsItemsEndTheShare) {
    connectFromSettings();
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto screen = ViewController::make<SharingScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();

    ShareEditOptions options;
    options.title = "内容分享";
    options.qqButtonHidden = options.weChatFriendButtonHidden = options.weChatMomentsButtonHidden = true;
    options.showsKeyboardOnAppear = false;
    options.shareViewDelegate = screen;
    ShareContent content = article();
    content.text = "副标题 http://127.0.0.1:8080/article_view?id=7";
    // The same share is shown twice, first sent with edited text and then cancelled.
    for (const bool send : {true, false}) {
        share.showShareView(ShareTarget::SinaWeibo, ShareContainer{screen}, content, true, {}, options,
                            collect());
        // Presentation happens on the loop, so the edit view is inspected only after a drain.
        environment_.loop().runUntilIdle();
        auto edit = share.editView();
        ASSERT_TRUE(edit);
        EXPECT_EQ(screen->presentedViewController(), edit->navigationController());
        EXPECT_EQ(edit->textView()->text(), *content.text);
        // With showsKeyboardOnAppear false, the text view does not become first responder.
        EXPECT_FALSE(edit->textView()->isFirstResponder());
        EXPECT_EQ(edit->navigationItem().leftBarButtonItem()->title, "取消");
        EXPECT_EQ(edit->navigationItem().rightBarButtonItem()->title, "发布");
        if (send) {
            edit->textView()->setText("改过的文字");
            edit->navigationItem().rightBarButtonItem()->tap();
        } else {
            edit->navigationItem().leftBarButtonItem()->tap();
        }
        environment_.loop().runUntilIdle();
        EXPECT_FALSE(share.editView());
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
    // The delegate is told once per showing, with target 1, before presentation, so its restyling
    // is in place before the edit view appears.
    EXPECT_EQ(screen->told,
              (std::vector<std::string>{"内容分享 1 not shown yet", "内容分享 1 not shown yet"}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].state, State::Success);
    EXPECT_EQ(results[1].state, State::Cancel);
    // sentText holds what the text view held when the post item was tapped, not the content's
    // original text.
    EXPECT_EQ(share.requests()[0].sentText, "改过的文字");
    EXPECT_TRUE(share.requests()[0].editOptions->qqButtonHidden);

    // A test may answer for the user; the edit view closes.
    share.showShareView(ShareTarget::SinaWeibo, ShareContainer{screen}, content, true, {}, options,
                        collect());
    environment_.loop().runUntilIdle();
    ASSERT_TRUE(share.editView());
    // Answering from the test closes the edit view after a drain and passes the chosen error
    // through to the callback.
    share.completeLastShare(State::Fail, ShareError{5, "denied"});
    environment_.loop().runUntilIdle();
    EXPECT_FALSE(share.editView());
    EXPECT_EQ(results.back().error, (ShareError{5, "denied"}));
}

TEST_F(ShareClientTest, EditViewWithoutAPresenterFails) {
    connectFromSettings();
    // The screen is destroyed at the end of the block, so the container holds only an expired weak
    // pointer.
    std::weak_ptr<ViewController> gone;
    {
        auto screen = ViewController::make<SharingScreen>();
        gone = screen;
    }
    share.showShareView(ShareTarget::SinaWeibo, ShareContainer{gone}, article(), true, {}, {}, collect());
    environment_.loop().runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, State::Fail);
    // With no live presenter the share fails with the no-presenter code and nothing is shown.
    EXPECT_EQ(results[0].error.code, ShareClient::kNoPresenterErrorCode);
}

TEST_F(ShareClientTest, WeiboAppIsNotInstalledUnlessATestSaysSo) {
    // The app counts as not installed until a test sets the flag.
    EXPECT_FALSE(WeiboClient::shared().isAppInstalled());
    WeiboClient::shared().setAppInstalled(true);
    EXPECT_TRUE(WeiboClient::shared().isAppInstalled());
}
