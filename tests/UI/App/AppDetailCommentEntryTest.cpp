// The comment entry of the ratings page: rising onto the keyboard, the stars and text it sends,
// and what each outcome of the post does to it.

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextView.h"
#include "src/Core/Model/CommentListDATAS.h"
#include "src/UI/App/RatingBar.h"
#include "tests/UI/App/AppDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;
using Fields = std::map<std::string, std::string>;

// Tests the comment entry on the ratings page: how it rises with the keyboard and falls away,
// which stars and text a post sends, and what a success, a refusal or a failure of that post
// leaves behind. The fixture logs in when it is built, so the entry never meets the login gate.
// openEntry brings a screen to the point where the text view has the keyboard. post queues one
// KVR3101 reply, taps the submit button and waits for both the request and the reply.
class AppDetailCommentEntryTest : public AppDetailTest {
protected:
    // Logging in before any screen opens lets 我来评价 open the entry instead of the login screen.
    AppDetailCommentEntryTest() { logIn("tok-3"); }

    // The screen on its ratings page with the entry open.
    std::shared_ptr<AppDetailViewController> openEntry() {
        auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
        // The first advance lets the pages slide to the ratings page; the second lets the entry
        // finish rising.
        EXPECT_TRUE(driver_->tapText("评价"));
        environment_.advance(1);
        EXPECT_TRUE(driver_->tapText("我来评价"));
        EXPECT_TRUE(screen->commentTextView()->isFirstResponder());
        environment_.advance(1);
        return screen;
    }
    // The view's height less the entry's and the keyboard's.
    static double raisedY(AppDetailViewController& screen) {
        return screen.view()->frame().height() - 180 - platform::Keyboard::kHeight;
    }
    void post(AppDetailViewController& screen, const std::string& reply, std::size_t sentBefore) {
        answerOnce("KVR3101", reply);
        ASSERT_TRUE(driver_->tapText("提交"));
        ASSERT_TRUE(waitForApps("KVR3101", sentBefore + 1));
        ASSERT_TRUE(waitForReplies());
        (void)screen;
    }
};

TEST_F(AppDetailCommentEntryTest, TheEntryRisesOntoTheKeyboardAndFallsAway) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    const auto& entry = *screen->commentView();
    const double below = screen->footView()->frame().maxY();
    // Before it is opened, the entry waits just below the footer, full width and 180 high, with
    // all five stars set.
    EXPECT_EQ(entry.frame(), platform::Rect(0, below, 320, 180));
    EXPECT_EQ(screen->starBar()->starNumber(), 5);
    EXPECT_EQ(screen->starBar()->frame(), platform::Rect(70, 15, 180, 30));
    ASSERT_TRUE(driver_->tapText("评价"));
    environment_.advance(1);
    ASSERT_TRUE(driver_->tapText("我来评价"));
    EXPECT_EQ(entry.frame().y(), raisedY(*screen));
    auto rise = platform::Animation::lastAnimation(entry, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(rise);
    // The rise takes 0.4 s and the fall takes 0.3 s, so later checks advance at least that long.
    EXPECT_EQ(rise->duration, 0.4);
    environment_.advance(0.4);
    EXPECT_NE(driver_->findByText("轻点星星来评分"), nullptr);

    // "取消" lowers it and keeps what was written.
    ASSERT_TRUE(driver_->type(*screen->commentTextView(), "还不错"));
    // A tap at x 60 of the 180-point bar sets two stars, which the cancel must keep.
    ASSERT_TRUE(driver_->tapAt(*screen->starBar(), platform::Point(60, 15)));
    ASSERT_TRUE(driver_->tapText("取消"));
    EXPECT_FALSE(screen->commentTextView()->isFirstResponder());
    // Lowered, the entry's top sits at the view's bottom edge, not back under the footer.
    EXPECT_EQ(entry.frame().y(), screen->view()->frame().height());
    auto fall = platform::Animation::lastAnimation(entry, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(fall);
    EXPECT_EQ(fall->duration, 0.3);
    EXPECT_EQ(screen->commentTextView()->text(), "还不错");
    EXPECT_EQ(screen->starBar()->starNumber(), 2);

    // A tap on the page closes it while it is up, and is an ordinary tap otherwise.
    ASSERT_TRUE(driver_->tapText("我来评价"));
    // Half a second lets the 0.4 s rise end before the page is tapped.
    environment_.advance(0.5);
    ASSERT_TRUE(driver_->tapText("钢易通"));
    EXPECT_FALSE(screen->commentTextView()->isFirstResponder());
    EXPECT_EQ(entry.frame().y(), screen->view()->frame().height());
    ASSERT_TRUE(driver_->tapText("详情"));
    // With the entry down, the 详情 tap switches pages as usual.
    EXPECT_EQ(screen->currentTablePage(), 0);
}

TEST_F(AppDetailCommentEntryTest, APostSendsTheTextAndTwiceTheStars) {
    struct Case {
        const char* name;
        std::string text;
        double starX;  // in the 180-point bar; 0: none tapped (5 stars)
        Fields sent;
    };
    // SCORE is twice the number of stars. A tap at x 90 gives three stars and 6, a tap at x 5 in
    // the left margin still gives one star and 2, and no tap keeps five stars and 10. An empty
    // text leaves CONTENT out of the form.
    const std::vector<Case> cases = {
        {"five stars and a text", "很实用", 0, {{"CONTENT", "很实用"}, {"SCORE", "10"}}},
        {"third star, no text", "", 90, {{"SCORE", "6"}}},
        {"left margin", "一般", 5, {{"CONTENT", "一般"}, {"SCORE", "2"}}},
    };
    auto screen = openEntry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful post closes the entry, so every case after the first opens it again.
        if (!screen->commentTextView()->isFirstResponder()) {
            ASSERT_TRUE(driver_->tapText("我来评价"));
        }
        if (!c.text.empty()) {
            ASSERT_TRUE(driver_->type(*screen->commentTextView(), c.text));
        }
        if (c.starX > 0) {
            ASSERT_TRUE(driver_->tapAt(*screen->starBar(), platform::Point(c.starX, 15)));
        }
        const std::size_t before = sentApps("KVR3101").size();
        post(*screen, R"({"STATE":0})", before);
        // Only the star and text fields vary; the rest are the fixture's constants and the
        // logged-in token.
        Fields expected = c.sent;
        expected["ADAPTER"] = "KVR3101";
        expected["OBJ_ID"] = "p1";
        expected["SIGNATURE"] = "sig-1";
        expected["TOKEN"] = "tok-3";
        EXPECT_EQ(sentApps("KVR3101").back().form, expected);
        environment_.advance(2);
    }
}

TEST_F(AppDetailCommentEntryTest, APostedCommentClearsTheEntryAndRefreshesTheScreen) {
    auto screen = openEntry();
    ASSERT_TRUE(driver_->type(*screen->commentTextView(), "好用"));
    ASSERT_TRUE(driver_->tapAt(*screen->starBar(), platform::Point(100, 15)));
    const std::size_t comments = sentApps("KVR3103").size();
    const std::size_t statistics = sentApps("KVR3106").size();
    const std::size_t details = sentApps("KVR3102").size();
    // The comments reply is set before posting, so the refresh that a success triggers lists the
    // new comment.
    answer("KVR3103", R"({"STATE":0,"DATAS":[{"CONTENT":"好用","USER_NAME":"137****7000","SCORE":"6"}]})");
    // The entry has just opened and has sent no comment yet, so the post waits for the first
    // KVR3101 form.
    post(*screen, R"({"STATE":0})", 0);
    ASSERT_TRUE(waitForApps("KVR3103", comments + 1));
    ASSERT_TRUE(waitForApps("KVR3106", statistics + 1));
    ASSERT_TRUE(waitForApps("KVR3102", details + 1));
    // A success asks again for the comments, the statistics and the detail, one request each. It
    // also resets the entry to an empty text and five stars, with the keyboard gone.
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(screen->commentTextView()->isFirstResponder());
    EXPECT_EQ(hudText(), "评论发布成功");
    EXPECT_EQ(screen->commentTextView()->text(), "");
    EXPECT_EQ(screen->starBar()->starNumber(), 5);
    EXPECT_EQ(sentApps("KVR3103").size(), comments + 1);
    EXPECT_EQ(sentApps("KVR3106").size(), statistics + 1);
    EXPECT_EQ(sentApps("KVR3102").size(), details + 1);
    ASSERT_EQ(screen->commentListData().size(), 1u);
    EXPECT_EQ(screen->commentListData()[0]->cONTENT(), "好用");
}

TEST_F(AppDetailCommentEntryTest, ARefusedOrFailedPostKeepsTheTextAndStarsAndSaysWhy) {
    struct Case {
        const char* name;
        std::optional<std::string> reply;  // none: the connection drops
        const char* hud;
    };
    // A refusal shows its MSG, or the generic failure text when MSG is absent. A dropped
    // connection shows the same generic text, and a reply that is not an object shows nothing.
    // None of these refreshes the comments.
    const std::vector<Case> cases = {
        {"refused", R"({"STATE":1,"MSG":"内容包含敏感词"})", "内容包含敏感词"},
        {"refused without a message", R"({"STATE":1})", "请求失败"},
        {"failed", std::nullopt, "请求失败"},
        {"not an object", R"([])", ""},
    };
    auto screen = openEntry();
    ASSERT_TRUE(driver_->type(*screen->commentTextView(), "不太稳定"));
    // A tap at x 40 sets one star, and every case checks that it is kept.
    ASSERT_TRUE(driver_->tapAt(*screen->starBar(), platform::Point(40, 15)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = sentApps("KVR3101").size();
        const std::size_t comments = sentApps("KVR3103").size();
        if (c.reply) {
            answerOnce("KVR3101", *c.reply);
        } else {
            server_.queueReply(kAppsPath, "KVR3101",
                               testsupport::FixtureReply(200, "text/html").droppingConnection());
        }
        ASSERT_TRUE(driver_->tapText("提交"));
        ASSERT_TRUE(waitForApps("KVR3101", before + 1));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(screen->commentTextView()->text(), "不太稳定");
        EXPECT_EQ(screen->starBar()->starNumber(), 1);
        EXPECT_EQ(sentApps("KVR3103").size(), comments);
        // Two seconds let the HUD go, and then the entry is opened again for the next case.
        environment_.advance(2);
        ASSERT_TRUE(driver_->tapText("我来评价"));
    }
}

}  // namespace
}  // namespace marlevo
