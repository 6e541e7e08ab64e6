// The article's comments: paging, row heights and header, the input bar and the keyboard, and
// what a post ends in.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/NewsCommonDATAS.h"
#include "src/UI/News/NewsCommentsPage.h"
#include "src/UI/News/NewsCommonTableViewCell.h"
#include "src/UI/News/NewsDetailInputView.h"
#include "src/UI/News/NewsDetailToolsView.h"
#include "src/UI/User/LoginViewController.h"
#include "tests/UI/News/NewDetailTestSupport.h"
#include "tests/support/PngPixels.h"

namespace marlevo {
namespace {

using platform::Value;
using testsupport::FixtureReply;

// A comments reply with the texts as comments.
std::string commentsReply(const std::vector<std::string>& texts) {
    // Row i gets user name 用户<i> and a fixed CREATE_TIME. Texts go in unescaped, so a quote or
    // backslash in one would break the JSON; an empty vector gives an empty DATAS array.
    std::string rows;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rows += std::string(i == 0 ? "" : ",") + R"({"USER_NAME":"用户)" + std::to_string(i) +
                R"(","CREATE_TIME":"2026-12-01 10:00:00","CONTENT":")" + texts[i] + R"("})";
    }
    return R"({"STATE":0,"DATAS":[)" + rows + "]}";
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Gives 评论0 up to 评论<count-1>, so a page of any size has predictable texts.
std::vector<std::string> numbered(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back("评论" + std::to_string(i));
    }
    return texts;
}

TEST_F(NewDetailTest, CommentsComeTenAtATimeAndEveryOutcomeEndsTheFooter) {
    // The open receives ten comments; its request starts at 0 with COUNT 10 and an empty TOKEN,
    // since no one has logged in.
    server_.queueReply(kGeneralPath, "KVR4107", json(commentsReply(numbered(10))));
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    ASSERT_EQ(screen->commonsDatasArr().size(), 10u);
    EXPECT_EQ(sent("KVR4107").at(0).form, (std::map<std::string, std::string>{{"ADAPTER", "KVR4107"},
                                                                              {"COUNT", "10"},
                                                                              {"OBJ_ID", "n1"},
                                                                              {"SIGNATURE", "sig-1"},
                                                                              {"START_POS", "0"},
                                                                              {"TOKEN", ""}}));
    struct Case {
        const char* what;
        FixtureReply reply;
        const char* start;
        std::size_t held;
        const char* hud;
    };
    // START_POS is the number of comments held when the footer starts: 10 before the three arrive,
    // 13 after them. Empty, refused, failed and non-object replies add nothing and leave it at 13.
    const std::vector<Case> cases = {
        {"three more", json(commentsReply(numbered(3))), "10", 13, ""},
        {"none more", json(commentsReply({})), "13", 13, ""},
        {"refused", json(R"({"STATE":4,"MSG":"评论已关闭"})"), "13", 13, "评论已关闭"},
        {"failed", FixtureReply(500, "text/html", ""), "13", 13, ""},
        {"not an object", json("[1,2]"), "13", 13, ""},
    };
    // This footer on the comments table asks for each later page.
    auto* footer = platform::RefreshFooter::of(*screen->tableView());
    ASSERT_NE(footer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.queueReply(kGeneralPath, "KVR4107", c.reply);
        const std::size_t before = sent("KVR4107").size();
        footer->beginRefreshing();
        // waitForSent counts every KVR4107 request so far, so before + 1 is this pull's own
        // request.
        ASSERT_TRUE(waitForSent("KVR4107", before + 1));
        EXPECT_EQ(sent("KVR4107").back().field("START_POS"), c.start);
        EXPECT_EQ(sent("KVR4107").back().field("COUNT"), "10");
        ASSERT_TRUE(waitForReplies());
        // Each outcome, failures included, must leave the footer stopped.
        EXPECT_FALSE(footer->isRefreshing());
        EXPECT_EQ(screen->commonsDatasArr().size(), c.held);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(c.held));
        // An empty hud string means the case does not check the HUD.
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        // Two seconds pass before the next case, so its HUD check reads the text from its own
        // reply.
        environment_.advance(2);
    }
}

TEST_F(NewDetailTest, RowsGrowWithTheirTextAndTheHeaderNamesTheComments) {
    struct Case {
        std::string text;
        double height;  // 77, or 77 + the text's height in system 17 within 300 x 400 - 21
    };
    // Worked: 21 wide characters at 17 points fit 17 to a 300-point line, so two 20-point lines
    // give 77 + 40 - 21 = 96. 45 characters split 17, 17 and 11, three lines, for 116. 500
    // characters are held to 400 points, for 456.
    const std::vector<Case> cases = {
        {"好", 77},
        {"一行之内的评论", 77},
        {std::string(30, 'x'), 77},                                    // 30 narrow characters: 280.5 points
        {"这是一条比较长的评论内容需要换到第二行显示", 77 + 40 - 21},  // 21 wide ones: lines of 17 and 4
        {repeated("字", 45), 77 + 60 - 21},                            // three lines of 20 points
        {repeated("字", 500), 77 + 400 - 21},                          // held to the 400-point box
    };
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        texts.push_back(c.text);
    }
    // One reply carries all six texts, so row i matches case i.
    server_.reply(kGeneralPath, "KVR4107", json(commentsReply(texts)));
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    ASSERT_EQ(screen->commonsDatasArr().size(), cases.size());
    auto& table = *screen->tableView();
    NewsCommentsPage& page = *screen->commentsPage();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        // value_or(0) turns a missing height into 0, which fails against every expected height.
        EXPECT_DOUBLE_EQ(page.heightForRowAtIndexPath(table, {0, static_cast<int>(i)}).value_or(0),
                         cases[i].height);
        auto cell = std::dynamic_pointer_cast<NewsCommonTableViewCell>(
            page.cellForRowAtIndexPath(table, {0, static_cast<int>(i)}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->contentLabel()->text(), cases[i].text);
        const double textHeight = cell->contentLabel()->frame().height();
        // The separator sits 5 points under the text.
        EXPECT_DOUBLE_EQ(cell->cellLineImgView()->frame().y(), cell->contentLabel()->frame().maxY() + 5);
        EXPECT_DOUBLE_EQ(std::max(77.0, 77 + textHeight - 21), cases[i].height);
    }
    // The header is 35 high across 320 points at alpha 0.8, and its label is inset 10 points and
    // 300 wide.
    EXPECT_EQ(page.heightForHeaderInSection(table, 0), 35);
    auto header = page.viewForHeaderInSection(table, 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), platform::Rect(0, 0, 320, 35));
    EXPECT_DOUBLE_EQ(header->alpha(), 0.8);
    auto* label = dynamic_cast<platform::Label*>(header->subviews().at(0).get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "热门评论");
    EXPECT_EQ(label->frame(), platform::Rect(10, 0, 300, 35));
}

// The comment row alone, in an app environment of its own.
class NewsCommonRowTest : public testsupport::EnvironmentTest {};

TEST_F(NewsCommonRowTest, EveryLabelShowsItsFieldInItsOwnColourAndFont) {
    // Each label as text | colour | font | alignment.
    const auto look = [](const platform::Label& label) {
        // Indexed by textAlignment's integer value, so only its first three values have names
        // here.
        const char* alignments[] = {"left", "centre", "right"};
        return label.text() + " | " + label.textColor().description() + " | " + label.font().description() +
               " | " + alignments[static_cast<int>(label.textAlignment())];
    };
    struct Case {
        const char* name;
        Value comment;
        std::string title;
        std::string time;
        std::string content;
        platform::Rect contentFrame;
        double lineY;
    };
    // Content sits at y 33 with the separator 5 points under it: 33 + 20 + 5 = 58 for one line, 38
    // with no text, 78 for two lines.
    const std::vector<Case> cases = {
        {"a whole comment",
         Value::dictionary(
             {{"USER_NAME", "北岸物资"}, {"CREATE_TIME", "2026-12-01 10:00:00"}, {"CONTENT", "写得很清楚"}}),
         "北岸物资 | #316cbc | system 14 | left", "2026-12-01 10:00:00 | #999999 | system 12 | right",
         "写得很清楚 | #333333 | system 17 | left", platform::Rect(10, 33, 300, 20), 58},
        {"no fields", Value::dictionary({}), " | #316cbc | system 14 | left",
         " | #999999 | system 12 | right", " | #333333 | system 17 | left", platform::Rect(10, 33, 300, 0),
         38},
        {"two lines",
         Value::dictionary({{"USER_NAME", "u"}, {"CONTENT", "这是一条比较长的评论内容需要换到第二行显示"}}),
         "u | #316cbc | system 14 | left", " | #999999 | system 12 | right",
         "这是一条比较长的评论内容需要换到第二行显示 | #333333 | system 17 | left",
         platform::Rect(10, 33, 300, 40), 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = NewsCommonTableViewCell::create();
        EXPECT_EQ(cell->reuseIdentifier(), "NewsCommonTableViewCell");
        // A created cell starts at 320 by 77, the smallest row height in the table.
        EXPECT_EQ(cell->frame(), platform::Rect(0, 0, 320, 77));
        // Missing fields show as empty text but keep the colours, fonts and alignment of a full
        // comment.
        cell->setContentData(*NewsCommonDATAS::modelObjectWithDictionary(c.comment));
        EXPECT_EQ(look(*cell->titleLabel()), c.title);
        EXPECT_EQ(look(*cell->timeLabel()), c.time);
        EXPECT_EQ(look(*cell->contentLabel()), c.content);
        // numberOfLines 0 lets the content wrap onto as many lines as its text needs.
        EXPECT_EQ(cell->contentLabel()->numberOfLines(), 0);
        EXPECT_EQ(cell->contentLabel()->frame(), c.contentFrame);
        EXPECT_EQ(cell->cellLineImgView()->imageName(), "news_line");
        EXPECT_EQ(cell->cellLineImgView()->frame(), platform::Rect(0, c.lineY, 320, 1));
    }
}

TEST_F(NewDetailTest, TheInputOpensOnlyLoggedInAndOnArticlesThatTakeComments) {
    // Not logged in, the input presents the login screen inside its own navigation controller
    // instead of starting to edit.
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    screen->inputAction();
    environment_.advance(1);
    auto presented =
        std::dynamic_pointer_cast<platform::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presented->topViewController()));
    // The login is dismissed and the article popped without animation, so the second article opens
    // with nothing left on top.
    presented->dismissViewController(false);
    navigation_->popViewController(false);
    environment_.advance(1);

    logIn();
    // Logged in, a KVR4117 reply with HAS_COMMENTS 1 makes the input show a refusal and leave the
    // entry unfocused.
    server_.reply(kGeneralPath, "KVR4117", json(R"({"STATE":0,"HAS_COMMENTS":1})"));
    auto closed = open(record(Value::dictionary({{"ID", "n2"}})));
    closed->inputAction();
    EXPECT_EQ(hudText(), "该资讯不支持评论");
    EXPECT_FALSE(closed->detailInputView()->detailInputTestView()->isFirstResponder());
}

TEST_F(NewDetailTest, TheInputBarRisesWithTheKeyboardAndSinksWhenItHides) {
    logIn();
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    auto& bar = *screen->detailInputView();
    const double viewHeight = screen->view()->frame().height();
    // It rests at the tool bar's bottom edge, just out of sight.
    EXPECT_DOUBLE_EQ(bar.frame().y(), viewHeight);
    EXPECT_DOUBLE_EQ(screen->detailToolsView()->frame().maxY(), viewHeight);

    // Focusing the entry raises the bar to its own height plus 216 points above the view's bottom,
    // in a 0.4-second animation; ending editing drops it back in 0.3 seconds.
    screen->inputAction();
    ASSERT_TRUE(bar.detailInputTestView()->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar.frame().y(), viewHeight - bar.frame().height() - 216);
    // Reads the latest frame animation recorded on the bar.
    auto rise = platform::Animation::lastAnimation(bar, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(rise && rise->animated);
    EXPECT_DOUBLE_EQ(rise->duration, 0.4);

    // A tap on the comments ends the editing.
    screen->cancelKeyBoard();
    EXPECT_FALSE(bar.detailInputTestView()->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar.frame().y(), viewHeight);
    auto sink = platform::Animation::lastAnimation(bar, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(sink && sink->animated);
    EXPECT_DOUBLE_EQ(sink->duration, 0.3);
}

// The panel over the page: a top edge that sets it off from the text it cuts, and an entry that
// keeps its text 8 points in and shows its caret while it is written in.
TEST_F(NewDetailTest, TheCommentPanelHasAnEdgeAndItsEntryAMarginAndACaret) {
    const testsupport::Rgba kEdge{0xc8, 0xc8, 0xc8, 255};
    const testsupport::Rgba kCaretBlue{0, 122, 255, 255};
    const testsupport::Rgba kInk{0, 0, 0, 255};
    logIn();
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    screen->inputAction();
    environment_.advance(1);
    auto& bar = *screen->detailInputView();
    auto& entry = *bar.detailInputTestView();
    ASSERT_TRUE(entry.isFirstResponder());
    // Three texts, empty, one wide character and mixed text, are each rendered to a PNG of the
    // whole window and read back.
    for (const char* typed : {"", "好", "写得好 good"}) {
        SCOPED_TRACE(typed);
        entry.setText(typed);
        window_->layoutIfNeeded();
        const auto file = environment_.home() / "comment.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
        const testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        const platform::Rect panel = bar.frameInWindow();
        // The edge grey must match within 4 per channel at both ends and the middle of the panel's
        // top row.
        for (const double x : {2.0, 160.0, 318.0}) {
            EXPECT_TRUE(testsupport::near(pixels.atPoint(x, panel.y()), kEdge, 4)) << x;
        }
        const platform::Rect box = entry.frameInWindow();
        // Inside the entry's 1-point border: nothing drawn within 8 points of its left and top edges.
        EXPECT_EQ(pixels.countUnlike(platform::Rect(box.x() + 1, box.y() + 1, 7, box.height() - 2),
                                     testsupport::kWhite, 30),
                  0);
        EXPECT_EQ(pixels.countUnlike(platform::Rect(box.x() + 1, box.y() + 1, box.width() - 2, 7),
                                     testsupport::kWhite, 30),
                  0);
        // The first-line band starts 8 points down, below the top margin, and is 18 points tall.
        const platform::Rect firstLine(box.x() + 1, box.y() + 8, box.width() - 2, 18);
        const auto caret = pixels.columnsWith(firstLine, kCaretBlue, 30);
        ASSERT_GE(caret.first, 0);
        if (*typed == '\0') {
            // Pixel columns are twice the point coordinates, so with no text the caret starts at
            // the 8-point margin, (x + 8) * 2, within one pixel.
            EXPECT_NEAR(caret.first, (box.x() + 8) * 2, 1);
            continue;
        }
        // Ink is matched with a tolerance of 150, much wider than the 30 used for the caret.
        const auto ink = pixels.columnsWith(firstLine, kInk, 150);
        ASSERT_GE(ink.first, 0);
        EXPECT_GE(ink.first, static_cast<int>((box.x() + 8) * 2));
        // With text, the ink starts at or after the margin, and the caret follows the last ink
        // column by at most 6 pixels.
        EXPECT_GT(caret.first, ink.second);
        EXPECT_LE(caret.first - ink.second, 6);
    }
}

TEST_F(NewDetailTest, APostKeepsItsTextUntilTheServerTakesIt) {
    struct Case {
        const char* what;
        FixtureReply reply;
        const char* hud;
        const char* textAfter;
        bool reloads;
    };
    // Only an accepted post clears the text and sends one more KVR4113 and KVR4107 request, the
    // latter from START_POS 0. A refusal shows the server's MSG and a failure a fixed message, and
    // both keep the typed text.
    const std::vector<Case> cases = {
        {"taken", json(R"({"STATE":0})"), "评论发布成功!", "", true},
        {"refused", json(R"({"STATE":5,"MSG":"含有敏感词"})"), "含有敏感词", "写得好", false},
        {"failed", FixtureReply(503, "text/html", ""), "请求失败", "写得好", false},
    };
    logIn("tk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.reply(kGeneralPath, "KVR4103", c.reply);
        auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
        // Counts are taken per case after the open, since each case opens a new screen while the
        // requests of earlier cases stay recorded.
        const std::size_t counters = sent("KVR4113").size();
        const std::size_t comments = sent("KVR4107").size();
        const std::size_t posts = sent("KVR4103").size();
        screen->inputAction();
        auto& text = *screen->detailInputView()->detailInputTestView();
        ASSERT_TRUE(driver_->type(text, "写得好"));
        screen->commitAction();
        // Committing ends editing at once, before the server answers.
        EXPECT_FALSE(text.isFirstResponder());
        ASSERT_TRUE(waitForSent("KVR4103", posts + 1));
        EXPECT_EQ(sent("KVR4103").back().form, (std::map<std::string, std::string>{{"ADAPTER", "KVR4103"},
                                                                                   {"CONTENT", "写得好"},
                                                                                   {"OBJ_ID", "n1"},
                                                                                   {"SIGNATURE", "sig-1"},
                                                                                   {"TOKEN", "tk"}}));
        // The test waits for the HUD and then for all replies, so the text and request counts are
        // read after any reload has finished.
        ASSERT_TRUE(runUntil([&] { return hudText() == c.hud; }));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(text.text(), c.textAfter);
        EXPECT_EQ(sent("KVR4113").size(), counters + (c.reloads ? 1 : 0));
        EXPECT_EQ(sent("KVR4107").size(), comments + (c.reloads ? 1 : 0));
        if (c.reloads) {
            EXPECT_EQ(sent("KVR4107").back().field("START_POS"), "0");
        }
        environment_.advance(2);
        // The screen is popped and the loop drained, so the next case opens on a new screen.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(NewDetailTest, APageThatComesBackAfterTheListWasReloadedIsDropped) {
    // The next page is asked for and answered slowly; meanwhile a post reloads the first page,
    // which now starts with the new comment.
    server_.queueReply(kGeneralPath, "KVR4107", json(commentsReply(numbered(10))));
    // Replies are used in order: the open takes the ten, the footer the delayed two, and the
    // post's reload the new ten.
    server_.queueReply(kGeneralPath, "KVR4107", json(commentsReply({"旧页一", "旧页二"})).withDelay(0.5));
    std::vector<std::string> reloaded = {"新评论"};
    for (const std::string& text : numbered(9)) {
        reloaded.push_back(text);
    }
    server_.queueReply(kGeneralPath, "KVR4107", json(commentsReply(reloaded)));
    server_.reply(kGeneralPath, "KVR4103", json(R"({"STATE":0})"));
    logIn("tk");
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    ASSERT_EQ(screen->commonsDatasArr().size(), 10u);

    // The footer request is left in flight while the post is committed; waiting for three list
    // requests makes sure the reload went out before the slow page lands.
    screen->footerRereshing();
    ASSERT_TRUE(waitForSent("KVR4107", 2));
    screen->inputAction();
    ASSERT_TRUE(driver_->type(*screen->detailInputView()->detailInputTestView(), "新评论"));
    screen->commitAction();
    ASSERT_TRUE(waitForSent("KVR4107", 3));
    ASSERT_TRUE(waitForReplies());

    std::vector<std::string> shown;
    for (const auto& comment : screen->commonsDatasArr()) {
        shown.push_back(comment->cONTENT().value_or(""));
    }
    // Exactly the reloaded ten, in order: the late page is neither appended nor allowed to replace
    // them.
    EXPECT_EQ(shown, reloaded);
    environment_.advance(2);
}

TEST_F(NewDetailTest, AnEmptyCommentIsNotSentAndCancelClearsTheText) {
    logIn();
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    auto& text = *screen->detailInputView()->detailInputTestView();
    screen->inputAction();
    screen->commitAction();
    EXPECT_EQ(hudText(), "评论内容不能为空");
    environment_.advance(2);

    screen->inputAction();
    // The two spaces are cancelled, not committed; cancelling clears the text and ends editing.
    ASSERT_TRUE(driver_->type(text, "  ")) << driver_->lastError();
    screen->cancelAction();
    EXPECT_EQ(text.text(), "");
    EXPECT_FALSE(text.isFirstResponder());
    environment_.loop().runUntilIdle();
    // Neither the empty commit nor the cancel sent a post.
    EXPECT_TRUE(sent("KVR4103").empty());
}

}  // namespace
}  // namespace marlevo
