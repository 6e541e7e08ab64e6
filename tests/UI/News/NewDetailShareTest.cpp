// Sharing an article from the panel "更多": what goes to each target and what each result shows.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "tests/UI/News/NewDetailTestSupport.h"
#include "tests/support/ShareExpectations.h"

namespace marlevo {
namespace {

using platform::ShareResponseState;
using platform::ShareTarget;
using platform::Value;

// The share client is connected before each test; article() gives an ID that needs encoding ('&'
// in n1&x) plus a title, subtitle and image, so every share content field has a value to check.
class NewDetailShareTest : public NewDetailTest {
protected:
    NewDetailShareTest() { testsupport::connectShareClient(); }
    std::shared_ptr<HomeListDATAS> article() const {
        return record(Value::dictionary({{"ID", "n1&x"},
                                         {"TITLE", "年末成交额再创新高"},
                                         {"SUB_TITLE", "钢材领涨"},
                                         {"IMAGE_URL", "http://img.example/n1.png"}}));
    }
};

// The panel is made by the first moreBtnAction only: cancel hides it, and a second call shows the
// very same object again.
TEST_F(NewDetailShareTest, ThePanelIsMoreWithSixButtonsThreeALineMadeOnceAndKept) {
    auto screen = open(article());
    // No panel exists before the first call.
    EXPECT_FALSE(screen->activityView());
    screen->moreBtnAction();
    auto panel = screen->activityView();
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(
        testsupport::expectMorePanel(*panel, {{"关注版块", "guanzhu_nomal", ""},
                                              {"收藏", "night_menu_btn_collection", ""},
                                              {"QQ好友", "qqicon", "qqiconpressdown"},
                                              {"微信朋友圈", "friendsicon", "friendsiconpressdown"},
                                              {"微信好友", "weixinicon", "weixiniconpressdown"},
                                              {"新浪微博", "sinaicon", "sinaiconpressdown"}}));
    // Three a line: the fourth starts the second line under the first.
    EXPECT_EQ(panel->buttons()[3]->frame().x(), panel->buttons()[0]->frame().x());
    EXPECT_GT(panel->buttons()[3]->frame().y(), panel->buttons()[0]->frame().y());
    // The third button shares the first's row, so a row holds three.
    EXPECT_EQ(panel->buttons()[2]->frame().y(), panel->buttons()[0]->frame().y());

    // Cancel hides the panel without discarding it.
    ASSERT_TRUE(driver_->tapText("取 消"));
    EXPECT_FALSE(panel->isShown());
    screen->moreBtnAction();
    EXPECT_EQ(screen->activityView(), panel);
    EXPECT_TRUE(panel->isShown());
}

TEST_F(NewDetailShareTest, EachTargetGetsItsContentAndEachResultItsMessageAndScore) {
    // Each case gives the panel button, the target and text it must pass, whether status-bar tips
    // and the Sina edit view are asked for, the result fed back, the HUD text expected ("" for
    // none) and whether a KVR4118 score follows.
    struct Case {
        const char* button;
        ShareTarget target;
        std::optional<std::string> text;
        bool statusBarTips;
        bool editView;
        ShareResponseState result;
        const char* hud;  // "" for none
        bool score;
    };
    // The link encodes the ID, n1&x becoming n1%26x, and adds share=Y and source=iPhone.
    const std::string link = server_.url("article_view?id=n1%26x&share=Y&source=iPhone");
    // The text differs by target: the subtitle alone for Moments and QQ, none for WeChat friends,
    // and subtitle plus link for Sina Weibo, which alone gets the edit view; QQ alone has no
    // status-bar tips.
    const std::vector<Case> cases = {
        {"微信朋友圈", ShareTarget::WeChatMoments, "钢材领涨", true, false, ShareResponseState::Success, "",
         true},
        {"QQ好友", ShareTarget::QQFriend, "钢材领涨", false, false, ShareResponseState::Success, "", true},
        {"微信好友", ShareTarget::WeChatFriend, std::nullopt, true, false, ShareResponseState::Fail,
         "没有安装微信", false},
        {"新浪微博", ShareTarget::SinaWeibo, "钢材领涨" + link, true, true, ShareResponseState::Success,
         "分享成功", true},
        {"新浪微博", ShareTarget::SinaWeibo, "钢材领涨" + link, true, true, ShareResponseState::Fail,
         "分享失败", false},
        {"QQ好友", ShareTarget::QQFriend, "钢材领涨", false, false, ShareResponseState::Cancel, "", false},
    };
    platform::ShareClient& client = platform::ShareClient::shared();
    auto screen = open(article());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(static_cast<int>(c.result)));
        // Scores are counted before each case so the later check measures only this share.
        const std::size_t scores = sent("KVR4118").size();
        tapPanelButton(*screen, c.button);
        // Choosing a target hides the panel before the share request is made.
        EXPECT_FALSE(screen->activityView()->isShown());
        const auto* request = client.lastRequest();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->target, c.target);
        EXPECT_EQ(request->content.text, c.text);
        EXPECT_EQ(request->content.url, link);
        EXPECT_EQ(request->content.title, "年末成交额再创新高");
        EXPECT_EQ(request->content.image, platform::ShareImage::fromUrl("http://img.example/n1.png"));
        EXPECT_EQ(request->content.kind, platform::ShareContentKind::News);
        EXPECT_EQ(request->statusBarTips, c.statusBarTips);
        EXPECT_EQ(request->authOptions.viewStyle, 2);
        EXPECT_EQ(request->editOptions.has_value(), c.editView);
        if (c.editView) {
            ASSERT_NO_FATAL_FAILURE(testsupport::expectSinaWeiboEditView(*request));
        }
        std::optional<platform::ShareError> error;
        // Every Fail case is fed the same error; the HUD expected for the Sina failure is still
        // 分享失败.
        if (c.result == ShareResponseState::Fail) {
            error = platform::ShareError{-22, "没有安装微信"};
        }
        ASSERT_TRUE(client.completeShare(request->id, c.result, error));
        environment_.advance(1);
        // A successful share earns a KVR4118 score of TYPE SHARE with the raw ID; the cancel and
        // fail cases earn none.
        if (c.score) {
            ASSERT_TRUE(waitForSent("KVR4118", scores + 1));
            EXPECT_EQ(
                sent("KVR4118").back().form,
                (std::map<std::string, std::string>{
                    {"ADAPTER", "KVR4118"}, {"ID", "n1&x"}, {"SIGNATURE", "sig-1"}, {"TYPE", "SHARE"}}));
        }
        // Waiting for all replies before counting ensures a late score would still be seen.
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(sent("KVR4118").size(), scores + (c.score ? 1 : 0));
        EXPECT_EQ(hudText(), c.hud);
        // advance(2) lets this case's HUD pass so it does not carry into the next check.
        environment_.advance(2);
    }
}

// A record with only an ID has no subtitle, title or image: the Sina text falls back to the bare
// link, and title and image stay unset.
TEST_F(NewDetailShareTest, ABannerArticleSharesOnlyItsAddress) {
    auto screen = open(record(Value::dictionary({{"ID", "n9"}})));
    tapPanelButton(*screen, "新浪微博");
    const auto* request = platform::ShareClient::shared().lastRequest();
    ASSERT_NE(request, nullptr);
    const std::string link = server_.url("article_view?id=n9&share=Y&source=iPhone");
    EXPECT_EQ(request->content.text, link);
    EXPECT_EQ(request->content.url, link);
    EXPECT_FALSE(request->content.title.has_value());
    EXPECT_FALSE(request->content.image.has_value());
}

}  // namespace
}  // namespace marlevo
