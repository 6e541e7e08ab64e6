// The ratings page: the statistics block and the comment rows.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GradientProgressBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/CommentListDATAS.h"
#include "src/UI/App/AppCommentTableViewCell.h"
#include "src/UI/Base/AppStarsView.h"
#include "tests/UI/App/AppDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;

// Tests the ratings page of the app screen: the statistics block at its head and the comment rows
// below it. openRatings opens a screen on a record and switches to the ratings page, and the
// fixture's canned KVR3106 and KVR3103 replies then fill the block and the rows. percentTexts and
// barValues read the five grade labels and bars in order, top grade first. The cell tests build
// AppCommentTableViewCell directly from a CommentListDATAS model. The list tests check that the
// root table's single row is refitted to the page's height after a delay.
class AppDetailRatingsTest : public AppDetailTest {
protected:
    std::shared_ptr<AppDetailViewController> openRatings() {
        auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
        EXPECT_TRUE(driver_->tapText("评价"));
        // The pages slide over.
        environment_.advance(1);
        return screen;
    }
    static std::vector<std::string> percentTexts(const AppDetailViewController& screen) {
        std::vector<std::string> texts;
        for (const auto& label : screen.gradeLabels()) {
            texts.push_back(label->text());
        }
        return texts;
    }
    static std::vector<double> barValues(const AppDetailViewController& screen) {
        std::vector<double> values;
        for (const auto& bar : screen.gradeBars()) {
            values.push_back(bar->progress());
        }
        return values;
    }
};

TEST_F(AppDetailRatingsTest, TheStatisticsBlockStartsWithItsSampleValues) {
    // A refused statistics reply leaves the block on the values it is built with: 4.5, 46545
    // people, half-filled bars and 0% labels.
    answer("KVR3106", R"({"STATE":1})");
    auto screen = openRatings();
    EXPECT_EQ(screen->lbTongjiFen()->text(), "4.5");
    EXPECT_EQ(screen->lbTongjiPeople()->text(), "46545人");
    EXPECT_EQ(barValues(*screen), std::vector<double>(5, 0.5));
    EXPECT_EQ(percentTexts(*screen), std::vector<std::string>(5, "0%"));
    for (const char* grade : {"统计评分", "全部评论", "力荐", "推荐", "还行", "较差", "很差"}) {
        EXPECT_NE(driver_->findByText(grade), nullptr) << grade;
    }
    const auto& bar = *screen->gradeBars().front();
    // Each grade bar is 150 by 5 and horizontal, with no border, an opaque empty part and a 0.3 s
    // fill animation.
    EXPECT_EQ(bar.frame().size, platform::Size(150, 5));
    EXPECT_FALSE(bar.hasOutsideBorder());
    EXPECT_FALSE(bar.isVertical());
    EXPECT_EQ(bar.emptyAlpha(), 1.0);
    EXPECT_EQ(bar.progressAnimationDuration(), 0.3);
    // The block is the 145-point head of the comments table, and the row heights below are added
    // to it.
    EXPECT_EQ(screen->appraiseTableHeadView()->frame(), platform::Rect(0, 0, 320, 145));
}

TEST_F(AppDetailRatingsTest, TheStatisticsReplyFillsScorePeopleAndGradeBars) {
    // Numbers and numeric strings are both read.
    answer("KVR3106", R"({"STATE":0,"TOTAL_SCORE":8.6,"COMMENT_COUNT":466,
        "SCORE5":150,"SCORE4":"37.5","SCORE3":12,"SCORE2":-4,"SCORE1":0})");
    auto screen = openRatings();
    EXPECT_EQ(screen->lbTongjiFen()->text(), "8.6");
    EXPECT_EQ(screen->lbTongjiPeople()->text(), "466人");
    // Bars take the value over 100, clamped to 0..1, while the labels print the integer part
    // unclamped. So 150 gives a full bar and 150%, the string 37.5 gives 0.375 and 37%, and -4
    // gives an empty bar and -4%.
    EXPECT_EQ(barValues(*screen), (std::vector<double>{1.0, 0.375, 0.12, 0.0, 0.0}));
    EXPECT_EQ(percentTexts(*screen), (std::vector<std::string>{"150%", "37%", "12%", "-4%", "0%"}));

    // The stars of the block come from the detail's score, not from this reply.
    answer("KVR3102", R"({"STATE":0,"SCORE":"4"})");
    // This reply has no COMMENT_COUNT, so the people label keeps 466, and its SCORE of 10 is
    // ignored for the stars.
    answer("KVR3106", R"({"STATE":0,"TOTAL_SCORE":"9","SCORE":10})");
    leaveAndComeBack(*screen);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->lbTongjiFen()->text(), "9");
    EXPECT_EQ(screen->lbTongjiPeople()->text(), "466人");
    // A detail SCORE of 4 out of 10 gives two full stars and three empty ones.
    const std::vector<std::string> stars = {"star", "star", "star_2", "star_2", "star_2"};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        EXPECT_EQ(screen->tongJiStarView()->starsViewArr()[i]->imageName(), stars[i]);
    }
}

TEST_F(AppDetailRatingsTest, ARowIs65PointsAndGrowsWithItsText) {
    struct Case {
        const char* name;
        std::string text;
        double height;
    };
    // A row is 65 high for one line or none, and each extra 20-point line adds 20. Forty wide
    // characters at 17 per line take three lines, 40 points more, so 105. The 3000-character text
    // stops at a 300-point label: 65 - 20 + 300 = 345.
    const std::vector<Case> cases = {
        {"one line", "很好用", 65},
        {"empty", "", 65},
        // 17 points: a line 20 high, a wide character 17 wide, 17 of them in 290.
        {"three lines",
         [] {
             std::string text;
             for (int i = 0; i < 40; ++i) {
                 text += "好";
             }
             return text;
         }(),
         65 + 40},
        {"cut at 300", std::string(3000, 'x'), 65 + 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The static height and the cell's own layout are checked against the same value.
        EXPECT_EQ(AppCommentTableViewCell::cellHeightWith(c.text), c.height);
        auto cell = AppCommentTableViewCell::create();
        auto comment = CommentListDATAS::modelObjectWithDictionary(
            Value::dictionary({{"CONTENT", c.text},
                               {"USER_NAME", "北岸物资"},
                               {"CREATE_TIME", "2026-12-05 20:30:00"},
                               {"SCORE", "7"}}));
        cell->setCellContentWithData(*comment);
        // The text label fills the row except for 45 points: 10 above it, and a 35-point strip
        // below it for the user, the time and the stars.
        EXPECT_EQ(cell->contentLb()->frame(), platform::Rect(15, 10, 290, c.height - 45));
        EXPECT_EQ(cell->cellLineImgView()->frame(), platform::Rect(0, c.height - 1, 320, 1));
        // The user label is sized to its text: four characters of the 13-point font make 52
        // points, and the time starts 5 points after it.
        EXPECT_EQ(cell->userLb()->frame(), platform::Rect(15, c.height - 30, 4 * 13, 20));
        EXPECT_DOUBLE_EQ(cell->timeLb()->frame().x(), 15 + 4 * 13 + 5);
        EXPECT_EQ(cell->headStarView()->frame(), platform::Rect(260, c.height - 22, 50, 8));
        // SCORE 7 makes the fourth star a half star.
        EXPECT_EQ(cell->headStarView()->starsViewArr()[3]->imageName(), "star_1");
    }
}

TEST_F(AppDetailRatingsTest, ACommentRowShowsEachFieldInItsColourAndFont) {
    // Each label as text | colour | font.
    const auto look = [](const platform::Label& label) {
        // Joining the colour and font descriptions lets one string compare three properties of a
        // label.
        return label.text() + " | " + label.textColor().description() + " | " + label.font().description();
    };
    struct Case {
        const char* name;
        Value comment;
        std::string content;
        std::string user;
        std::string time;
        std::vector<std::string> stars;
    };
    // Missing fields leave the labels empty but still styled, and a missing SCORE empties all five
    // stars; the numeric SCORE 10 fills all five.
    const std::vector<Case> cases = {
        {"a whole comment",
         Value::dictionary({{"CONTENT", "界面清爽，报价很快"},
                            {"USER_NAME", "北岸物资"},
                            {"CREATE_TIME", "2026-12-05 20:30:00"},
                            {"SCORE", "7"}}),
         "界面清爽，报价很快 | #333333 | system 17",
         "北岸物资 | #666666 | system 13",
         "2026-12-05 20:30:00 | #666666 | system 13",
         {"star", "star", "star", "star_1", "star_2"}},
        {"no fields",
         Value::dictionary({}),
         " | #333333 | system 17",
         " | #666666 | system 13",
         " | #666666 | system 13",
         {"star_2", "star_2", "star_2", "star_2", "star_2"}},
        {"full marks",
         Value::dictionary({{"CONTENT", "好"}, {"USER_NAME", "a"}, {"SCORE", 10}}),
         "好 | #333333 | system 17",
         "a | #666666 | system 13",
         " | #666666 | system 13",
         {"star", "star", "star", "star", "star"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = AppCommentTableViewCell::create();
        EXPECT_EQ(cell->reuseIdentifier(), "UITableViewCell");
        cell->setCellContentWithData(*CommentListDATAS::modelObjectWithDictionary(c.comment));
        EXPECT_EQ(look(*cell->contentLb()), c.content);
        // Zero lines lets the content wrap, which the row heights depend on.
        EXPECT_EQ(cell->contentLb()->numberOfLines(), 0);
        EXPECT_EQ(look(*cell->userLb()), c.user);
        EXPECT_EQ(look(*cell->timeLb()), c.time);
        EXPECT_EQ(cell->cellLineImgView()->imageName(), "news_line");
        EXPECT_EQ(cell->headStarView()->backgroundColor(), platform::Color::clear());
        std::vector<std::string> stars;
        for (const auto& star : cell->headStarView()->starsViewArr()) {
            stars.push_back(star->imageName());
        }
        EXPECT_EQ(stars, c.stars);
    }
}

TEST_F(AppDetailRatingsTest, EachCommentsReplyReplacesTheRowsAndRefitsThePage) {
    answer("KVR3103", R"({"STATE":0,"DATAS":[{"CONTENT":"甲","USER_NAME":"a","SCORE":"10"},
        {"CONTENT":"乙","USER_NAME":"b","SCORE":"2"}]})");
    auto screen = openRatings();
    ASSERT_EQ(screen->commentListData().size(), 2u);
    EXPECT_EQ(screen->appraiseTableView()->numberOfRowsInSection(0), 2);
    // The root table holds the page in a single row, so its height is the 145-point block plus 65
    // for each one-line comment: 275 here.
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 145 + 2 * 65);
    EXPECT_NE(driver_->findByText("甲"), nullptr);

    answer("KVR3103", R"({"STATE":0,"DATAS":[{"CONTENT":"丙"}]})");
    // Leaving and coming back sends the comments request again and takes the new reply.
    leaveAndComeBack(*screen);
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(screen->commentListData().size(), 1u);
    EXPECT_EQ(screen->commentListData()[0]->cONTENT(), "丙");
    EXPECT_EQ(screen->appraiseTableView()->numberOfRowsInSection(0), 1);
    // The root row is refitted 0.3 s after the reply: at 0.29 s it still has the two rows' height,
    // and at 0.31 s it has the one row's 210.
    environment_.advance(0.29);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 145 + 2 * 65);
    environment_.advance(0.02);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 145 + 65);

    // A refused or broken reply leaves the rows.
    for (const char* body : {R"({"STATE":2,"DATAS":[]})", R"([1,2])"}) {
        // A STATE other than 0 and a reply that is not an object both keep the single row.
        answer("KVR3103", body);
        leaveAndComeBack(*screen);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(screen->commentListData().size(), 1u) << body;
    }
}

TEST_F(AppDetailRatingsTest, ALongListMakesCellsOnlyForTheCommentsInView) {
    std::string body = R"({"STATE":0,"DATAS":[)";
    // Three hundred one-line comments, far more than the request's page of 20.
    for (int i = 0; i < 300; ++i) {
        body +=
            std::string(i ? "," : "") + R"({"CONTENT":"评价)" + std::to_string(i) + R"(","USER_NAME":"u"})";
    }
    answer("KVR3103", body + "]}");
    auto screen = openRatings();
    // The comments ask for a page of 20: the 280 rows past it are dropped.
    ASSERT_EQ(screen->appraiseTableView()->numberOfRowsInSection(0), 20);
    // The page is as high as its 20 rows of 65 points under the 145 of the statistics.
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 145 + 20 * 65);
    // The window shows less than 568 points of it: at most 9 rows, and a cell each.
    EXPECT_LE(screen->appraiseTableView()->visibleCells().size(), 9u);
    EXPECT_NE(driver_->findByText("评价0"), nullptr);

    // Scrolled to its end by the screen's list, the last rows have their cells.
    platform::TableView& root = *screen->rootTableView();
    // The outer root table is scrolled, not the comments table, which is as tall as its rows; the
    // comments table's cells follow the part of it the window shows.
    root.setContentOffset(platform::Point(0, root.contentSize().height - root.bounds().height()));
    window_->layoutIfNeeded();
    EXPECT_LE(screen->appraiseTableView()->visibleCells().size(), 9u);
    EXPECT_NE(driver_->findByText("评价19"), nullptr) << driver_->dump();
    // The first rows have left the window, so their cells are gone.
    EXPECT_EQ(driver_->findByText("评价0"), nullptr);
}

TEST_F(AppDetailRatingsTest, AReplyOfThousandsOfCommentsKeepsItsPageAndEndsAsHighAsItsRows) {
    // 15 comments of one line, 5 of three lines (40 wide characters), then 2,480 more of one line:
    // the page of 20 the request asked for is kept, and the page is as high as those rows.
    std::string longText;
    for (int i = 0; i < 40; ++i) {
        longText += "好";
    }
    std::string body = R"({"STATE":0,"DATAS":[)";
    for (int i = 0; i < 2500; ++i) {
        // Indexes 15 to 19 get the three-line text; all the others are one line and numbered.
        const bool threeLines = i >= 15 && i < 20;
        body += std::string(i ? "," : "") + R"({"CONTENT":")" +
                (threeLines ? longText : "评价" + std::to_string(i)) + R"(","USER_NAME":"u"})";
    }
    answer("KVR3103", body + "]}");
    auto screen = openRatings();
    ASSERT_EQ(screen->appraiseTableView()->numberOfRowsInSection(0), 20);
    // Past the 0.3 s refit.
    environment_.advance(0.31);
    // 145 + 15 x 65 + 5 x 105
    EXPECT_EQ(screen->appraiseTableView()->contentSize().height, 1645);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 1645);
    EXPECT_EQ(screen->appraiseTableView()->frame().height(), 1645);

    // The last comment kept shows at the end of the screen's list.
    platform::TableView& root = *screen->rootTableView();
    root.setContentOffset(platform::Point(0, root.contentSize().height - root.bounds().height()));
    window_->layoutIfNeeded();
    // Row 19 starts after the block, 15 short rows and 4 tall ones: 145 + 975 + 420 = 1540. It is
    // 105 high.
    ASSERT_TRUE(screen->appraiseTableView()->cellForRowAtIndexPath({0, 19}));
    EXPECT_EQ(screen->appraiseTableView()->cellForRowAtIndexPath({0, 19})->frame(),
              platform::Rect(0, 1540, 320, 105));
}

TEST_F(AppDetailRatingsTest, AnOlderCommentsReplyThatComesLastIsDropped) {
    auto screen = openRatings();
    // The first request's reply waits a second; the second's comes at once.
    server_.queueReply(kAppsPath, "KVR3103",
                       json(R"({"STATE":0,"DATAS":[{"CONTENT":"旧"}]})").withDelay(1.0));
    answerOnce("KVR3103", R"({"STATE":0,"DATAS":[{"CONTENT":"新1"},{"CONTENT":"新2"}]})");
    screen->requestAppCommentList();
    ASSERT_TRUE(waitForApps("KVR3103", 2));
    screen->requestAppCommentList();
    ASSERT_TRUE(waitForReplies());
    // The older reply arrives a second late, after the newer one, and the list keeps the newer two
    // comments.
    ASSERT_EQ(screen->commentListData().size(), 2u);
    EXPECT_EQ(screen->commentListData()[0]->cONTENT(), "新1");
}

}  // namespace
}  // namespace marlevo
