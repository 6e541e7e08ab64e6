// The app screen's requests, its header and information block, and its two pages.

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/UI/App/AppDetailInfoView.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/User/LoginViewController.h"
#include "tests/UI/App/AppDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;
using Fields = std::map<std::string, std::string>;

// Tests the app screen itself: the three requests it sends on each appearance, its navigation bar,
// and the header and information block filled from the detail reply. It also covers the screenshot
// strip and the two pages, detail and ratings, that share one root table under a pinned page bar.
// Each test opens the screen on a record through the AppDetailTest fixture and drives it with
// taps, drags or direct scroll offsets. The heights follow one layout throughout: a 100-point
// header, a 40-point page bar and one root row as tall as the current page, refitted 0.3 s after a
// detail reply.
class AppDetailScreenTest : public AppDetailTest {};

TEST_F(AppDetailScreenTest, EachAppearanceAsksForDetailStatisticsAndCommentsWithTheToken) {
    struct Case {
        const char* token;  // nullptr: logged out
        const char* sent;
    };
    // The logged-out pass runs first and the logged-in one follows in the same fixture, so its
    // expected request totals are higher.
    for (const Case& c : {Case{nullptr, ""}, Case{"tok-9", "tok-9"}}) {
        SCOPED_TRACE(c.sent);
        if (c.token != nullptr) {
            logIn(c.token);
        }
        auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
        // Logged out, TOKEN is still sent, with an empty value.
        const Fields detail{
            {"ADAPTER", "KVR3102"}, {"OBJ_ID", "p1"}, {"SIGNATURE", "sig-1"}, {"TOKEN", c.sent}};
        EXPECT_EQ(sentApps("KVR3102").back().form, detail);
        Fields statistics = detail;
        statistics["ADAPTER"] = "KVR3106";
        EXPECT_EQ(sentApps("KVR3106").back().form, statistics);
        Fields comments = detail;
        comments["ADAPTER"] = "KVR3103";
        // Comments are asked for from position 0, twenty at a time.
        comments["START_POS"] = "0";
        comments["COUNT"] = "20";
        EXPECT_EQ(sentApps("KVR3103").back().form, comments);

        // A new appearance repeats all three requests.
        leaveAndComeBack(*screen);
        EXPECT_TRUE(waitForApps("KVR3102", c.token ? 3 : 2));
        EXPECT_TRUE(waitForApps("KVR3106", c.token ? 3 : 2));
        EXPECT_TRUE(waitForApps("KVR3103", c.token ? 3 : 2));
        EXPECT_TRUE(waitForReplies());
    }
    const auto views = platform::Analytics::shared().pageViews();
    ASSERT_FALSE(views.empty());
    // The first page view recorded is this screen's begin event.
    EXPECT_EQ(views.front(), "begin 应用详情-[AppDetailViewController]");
}

TEST_F(AppDetailScreenTest, TheBarHasTheTitleBackAndShareRightOfSearch) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    EXPECT_EQ(screen->title(), "详情");
    const auto& items = screen->navigationItem().rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    // Items run from right to left: item 0 holds the share button (tag 1) and item 1 the search
    // button (tag 0).
    EXPECT_EQ(items[0].customView->tag(), 1);
    EXPECT_EQ(items[1].customView->tag(), 0);
    const platform::Rect share = inWindow(barButton(*screen, 1));
    const platform::Rect search = inWindow(barButton(*screen, 0));
    // The share button is 44 by 44, starts at the search button's right edge and ends past x 300.
    EXPECT_EQ(share.size, platform::Size(44, 44));
    EXPECT_EQ(search.maxX(), share.x());
    EXPECT_GT(share.maxX(), 300);

    // The "geng_duo" icon shows over the share button, 54 points right of the search button's
    // centre; a tap on it opens the panel.
    platform::View* more = driver_->expectByText("image geng_duo");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more, &barButton(*screen, 1));
    ASSERT_EQ(more->subviews().size(), 1u);
    auto* icon = dynamic_cast<platform::ImageView*>(more->subviews().front().get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->imageName(), "geng_duo");
    EXPECT_DOUBLE_EQ(inWindow(*icon).midX(), search.midX() + 54);
    ASSERT_TRUE(driver_->tap(*more)) << driver_->lastError();
    ASSERT_TRUE(screen->activityView());
    // The tap shows the share panel, which is closed again before the search tap.
    EXPECT_TRUE(screen->activityView()->isShown());
    screen->activityView()->close();

    ASSERT_TRUE(driver_->tap(barButton(*screen, 0)));
    auto search_screen = std::dynamic_pointer_cast<AppSearchViewController>(navigation_->topViewController());
    ASSERT_TRUE(search_screen);
    // The search screen opens on search type 0.
    EXPECT_EQ(search_screen->currentSearchType(), 0);
}

TEST_F(AppDetailScreenTest, TheDetailReplyFillsTheHeaderAndTheInformationBlock) {
    // A STATE given as the string "0" still counts as success.
    answer("KVR3102", R"({"STATE":"0","APP_NAME":"钢易通","ID":"p1","LOGO":"http://img.example/logo.png",
        "SCORE":"7","DOWNLOAD_COUNT":12840,"SOURCE":"衡川数科","TYPE":["交易工具","行情"],
        "VERSION":"3.2.0","TIME":"2026-12-01","DESC":"钢材现货挂牌、询价与交收一站式处理，实时行情与库存查询。"})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    EXPECT_EQ(screen->headTitleLabel()->text(), "钢易通");
    EXPECT_EQ(screen->headDownNumLabel()->text(), "12840 人下载");
    EXPECT_EQ(screen->headCompanyLabel()->text(), "衡川数科");
    EXPECT_EQ(screen->headIconImgView()->requestedUrl(), "http://img.example/logo.png");
    // SCORE 7 of 10 gives three full stars, a half star and an empty one, in both the header and
    // the statistics block.
    const std::vector<std::string> stars = {"star", "star", "star", "star_1", "star_2"};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        EXPECT_EQ(screen->headStarView()->starsViewArr()[i]->imageName(), stars[i]);
        EXPECT_EQ(screen->tongJiStarView()->starsViewArr()[i]->imageName(), stars[i]);
    }
    const auto& block = screen->detailInfoView();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->detailInfoTypeLabel()->text(), "交易工具");
    EXPECT_EQ(block->detailInfoVersionLabel()->text(), "3.2.0");
    EXPECT_EQ(block->detailInfoUpdateTimeLabel()->text(), "2026-12-01");
    // 28 wide characters of 15 points in 288: two lines of 18 points.
    EXPECT_EQ(block->detailInfoContentLabel()->frame().height(), 36);
    // The block is its description's height plus 139 fixed points.
    EXPECT_EQ(block->frame().height(), 36 + 139);
    // Row 0 (300) and the block make the detail page, and the root row is as high.
    EXPECT_EQ(screen->detailTableView()->frame().height(), 300 + 175);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 475);
}

TEST_F(AppDetailScreenTest, ValuesOfOtherKindsOrMissingLeaveWhatShows) {
    struct Case {
        const char* name;
        const char* reply;
    };
    // Each case follows a first reply that set every field. Nulls, values of the wrong kind, an
    // empty type list, a refusal and a reply that is not an object must all leave what that reply
    // showed, and a string PRINT_SCREENS adds no screenshots.
    const std::vector<Case> cases = {
        {"nulls",
         R"({"STATE":0,"APP_NAME":null,"SCORE":null,"DOWNLOAD_COUNT":null,"TYPE":null,"DESC":null})"},
        {"other kinds", R"({"STATE":0,"APP_NAME":["x"],"SCORE":{"a":1},"DOWNLOAD_COUNT":true,"TYPE":"交易",
            "SOURCE":{},"DESC":7,"PRINT_SCREENS":"http://img.example/1.png"})"},
        {"empty type list", R"({"TYPE":[]})"},
        {"refused", R"({"STATE":3,"APP_NAME":"别的","SCORE":"2","DESC":"别的"})"},
        {"not an object", R"(["APP_NAME","别的"])"},
    };
    // SCORE 8 gives four full stars, and the string DOWNLOAD_COUNT 5 gives 5 人下载.
    answer("KVR3102", R"({"STATE":0,"APP_NAME":"钢易通","SCORE":8,"DOWNLOAD_COUNT":"5","TYPE":["工具"],
        "SOURCE":"衡川","DESC":"短"})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("KVR3102", c.reply);
        leaveAndComeBack(*screen);
        ASSERT_TRUE(waitForReplies());
        // Advancing past the 0.3 s refit lets any layout change show.
        environment_.advance(0.5);
        EXPECT_EQ(screen->headTitleLabel()->text(), "钢易通");
        EXPECT_EQ(screen->headDownNumLabel()->text(), "5 人下载");
        EXPECT_EQ(screen->headCompanyLabel()->text(), "衡川");
        EXPECT_EQ(screen->headStarView()->starsViewArr()[3]->imageName(), "star");
        EXPECT_EQ(screen->headStarView()->starsViewArr()[4]->imageName(), "star_2");
        EXPECT_EQ(screen->detailInfoView()->detailInfoTypeLabel()->text(), "工具");
        EXPECT_EQ(screen->detailInfoView()->detailInfoContentLabel()->text(), "短");
        // The one-character description keeps a single 18-point line.
        EXPECT_EQ(screen->detailInfoView()->frame().height(), 18 + 139);
        EXPECT_TRUE(screen->scrollImgArr().empty());
    }
}

TEST_F(AppDetailScreenTest, ScreenshotsAreButtonsEvery155PointsLoadingTheirBackgrounds) {
    // The screenshots are served by the test server, so the buttons can load them.
    const std::string shot0 = server_.url("img/0.png");
    const std::string shot1 = server_.url("img/1.png");
    answer("KVR3102", R"({"STATE":0,"PRINT_SCREENS":[")" + shot0 + R"(",")" + shot1 + R"("]})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    const auto& strip = screen->detailScrollView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame(), platform::Rect(0, 0, 320, 300));
    // Two shots of 145 at a 155 step from x 10, plus a 10-point margin at the end, make 320.
    EXPECT_EQ(strip->contentSize(), platform::Size(10 + 155 + 145 + 10, 300));
    ASSERT_EQ(strip->subviews().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto& shot = dynamic_cast<platform::Button&>(*strip->subviews()[i]);
        EXPECT_EQ(shot.frame(), platform::Rect(10 + 155.0 * static_cast<double>(i), 10, 145, 280));
        EXPECT_EQ(shot.tag(), static_cast<int>(i));
        EXPECT_EQ(shot.backgroundImageUrlForState(platform::ControlStateNormal), i == 0 ? shot0 : shot1);
    }
    // The strip fills detail row 0, which is 300 high.
    EXPECT_EQ(screen->detailTableView()->rectForRowAtIndexPath({0, 0}).height(), 300);
}

TEST_F(AppDetailScreenTest, WithoutScreenshotsOrDescriptionTheRowsKeepTheirHeights) {
    answer("KVR3102", R"({"STATE":0,"PRINT_SCREENS":[]})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    // With an empty list no strip is made, yet row 0 keeps 300, row 1 keeps 160 and row 0's cell
    // stays empty.
    EXPECT_FALSE(screen->detailScrollView());
    EXPECT_EQ(screen->detailTableView()->rectForRowAtIndexPath({0, 0}).height(), 300);
    EXPECT_EQ(screen->detailTableView()->rectForRowAtIndexPath({0, 1}).height(), 160);
    auto row0 = screen->detailTableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row0);
    EXPECT_TRUE(row0->contentView()->subviews().empty());
}

TEST_F(AppDetailScreenTest, TheRootRowIsRefittedThreeTenthsOfASecondAfterADetailReply) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    // Before any description arrives, the root row is 300 + 160 = 460.
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 460);
    answer("KVR3102", R"({"STATE":0,"DESC":"一行"})");
    answer("KVR3102", R"({"STATE":0,"DESC":")" + std::string(60, 'x') + R"("})");
    leaveAndComeBack(*screen);
    ASSERT_TRUE(waitForReplies());
    // 60 narrow characters of 15 points (8.25 each) take two lines in 288.
    EXPECT_EQ(screen->detailInfoView()->frame().height(), 36 + 139);
    // At 0.29 s the refit has not happened. At 0.31 s the row has the detail page's 475, and the
    // pages scroll view follows.
    environment_.advance(0.29);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 460);
    environment_.advance(0.02);
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 300 + 175);
    EXPECT_EQ(screen->rootScrollView()->frame().height(), 475);
}

TEST_F(AppDetailScreenTest, ThePageBarStaysPinnedWhileTheHeaderScrollsAway) {
    // A 2000-character description makes the page far taller than the window, so the table can
    // scroll the header away.
    answer("KVR3102", R"({"STATE":0,"DESC":")" + std::string(2000, 'x') + R"("})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    const auto& bar = screen->sectionHeaderView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame().size, platform::Size(320, 40));
    const double tableTop = inWindow(*screen->rootTableView()).y();
    // Unscrolled, the bar sits under the 100-point header. Scrolled by 400, it sticks to the
    // table's top while the header moves above it.
    EXPECT_EQ(inWindow(*bar).y(), tableTop + 100);
    screen->rootTableView()->setContentOffset(platform::Point(0, 400));
    driver_->runUntilIdle();
    EXPECT_EQ(inWindow(*bar).y(), tableTop);
    EXPECT_LT(inWindow(*screen->headView()).maxY(), tableTop);
}

TEST_F(AppDetailScreenTest, ThePageButtonsSwitchPagesFooterAndMarker) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    // The detail page is selected at the start, with the download footer.
    EXPECT_TRUE(screen->detailSegmentBtn()->isSelected());
    EXPECT_EQ(screen->footBtn()->currentTitle(), "下载");
    ASSERT_TRUE(driver_->tapText("评价"));
    EXPECT_EQ(screen->currentTablePage(), 1);
    EXPECT_TRUE(screen->appraiseSegmentBtn()->isSelected());
    EXPECT_FALSE(screen->detailSegmentBtn()->isSelected());
    EXPECT_EQ(screen->footBtn()->currentTitle(), "我来评价");
    // The row takes the ratings page's height (its 145-point statistics block) at once.
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 145);
    // The marker moves to the right half: x 160, 160 wide, along the bar's bottom 2 points.
    EXPECT_EQ(screen->selectedLineImgView()->frame(), platform::Rect(160, 38, 160, 2));
    environment_.advance(1);
    // After the slide the pages scroll view is one screen width, 320, across.
    EXPECT_EQ(screen->rootScrollView()->contentOffset().x, 320);

    ASSERT_TRUE(driver_->tapText("详情"));
    EXPECT_EQ(screen->currentTablePage(), 0);
    EXPECT_EQ(screen->footBtn()->currentTitle(), "下载");
    EXPECT_EQ(screen->selectedLineImgView()->frame().x(), 0);
    // Back on the detail page, the row returns to 460 at once.
    EXPECT_EQ(screen->rootTableView()->rectForRowAtIndexPath({0, 0}).height(), 460);
}

TEST_F(AppDetailScreenTest, SwitchingPagesShowsTheNewPageFromItsTopUnderThePinnedBar) {
    // A long description makes the detail page far taller than the screen; ten one-line comments
    // make the ratings page 145 + 10 x 65 high.
    answer("KVR3102", R"({"STATE":0,"DESC":")" + std::string(2000, 'x') + R"("})");
    std::string comments = R"({"STATE":0,"DATAS":[)";
    for (int i = 0; i < 10; ++i) {
        comments +=
            std::string(i ? "," : "") + R"({"CONTENT":"评)" + std::to_string(i) + R"(","USER_NAME":"u"})";
    }
    answer("KVR3103", comments + "]}");
    struct Case {
        const char* name;
        double detailOffset;  // where the root table is when 评价 is tapped; -1: at its end
        double ratingsOffset;
    };
    // Once the 100-point header has scrolled away, the bar stays pinned and the switch shows the
    // ratings from their top, at offset 100. While the header is still partly shown, the offset is
    // kept as it is.
    const Case cases[] = {
        {"scrolled to the end: the bar stays pinned, the ratings from their top", -1, 100},
        {"scrolled past the header: the same", 600, 100},
        {"the header still partly shown: kept", 60, 60},
        {"at the top: kept", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
        platform::TableView& root = *screen->rootTableView();
        // The detail page must be tall enough for the 600 offset and the end case to scroll the
        // header away.
        ASSERT_GT(root.contentSize().height - root.bounds().height(), 1000);
        const double end = root.contentSize().height - root.bounds().height();
        root.setContentOffset(platform::Point(0, c.detailOffset < 0 ? end : c.detailOffset));
        driver_->runUntilIdle();

        ASSERT_TRUE(driver_->tapText("评价"));
        environment_.advance(1);
        window_->layoutIfNeeded();
        EXPECT_EQ(root.contentOffset().y, c.ratingsOffset);
        // A 100-point header, a 40-point bar, the 145-point block and ten rows of 65 make 935.
        EXPECT_EQ(root.contentSize().height, 100 + 40 + 145 + 650);
        const double tableTop = inWindow(root).y();
        // The ratings start 140 below the table's top less the offset. For 60 that is 80 below,
        // with the bar 40 below.
        EXPECT_EQ(inWindow(*screen->appraiseTableView()).y(), tableTop + 140 - c.ratingsOffset);
        EXPECT_EQ(inWindow(*screen->sectionHeaderView()).y(),
                  tableTop + std::max(0.0, 100 - c.ratingsOffset));
        EXPECT_NE(driver_->findByText("评0"), nullptr);

        // Back on the detail page, still from its top.
        ASSERT_TRUE(driver_->tapText("详情"));
        environment_.advance(1);
        // Switching back keeps the offset the ratings had.
        EXPECT_EQ(root.contentOffset().y, c.ratingsOffset);
        // Each case opens a fresh screen, so this one is popped.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(AppDetailScreenTest, SwitchingToAShortPageBringsTheTableBackToItsTop) {
    answer("KVR3102", R"({"STATE":0,"DESC":")" + std::string(2000, 'x') + R"("})");
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    platform::TableView& root = *screen->rootTableView();
    root.setContentOffset(platform::Point(0, root.contentSize().height - root.bounds().height()));
    driver_->runUntilIdle();
    ASSERT_TRUE(driver_->tapText("评价"));
    environment_.advance(1);
    // Header, bar and the 145-point statistics fit in the table: nothing to scroll.
    EXPECT_EQ(root.contentSize().height, 100 + 40 + 145);
    // The 285 points fit within the table, so the offset falls to 0 and the bar is back under the
    // header.
    EXPECT_EQ(root.contentOffset().y, 0);
    EXPECT_EQ(inWindow(*screen->sectionHeaderView()).y(), inWindow(root).y() + 100);
}

TEST_F(AppDetailScreenTest, ASwipeChangesPageOnlyWhenItSettlesOnAPage) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    auto& pages = *screen->rootScrollView();
    // A leftward drag ends the pages at 320 and selects the ratings page.
    ASSERT_TRUE(driver_->drag(pages, {-200, 0}, {-600, 0}));
    environment_.advance(1);
    EXPECT_EQ(pages.contentOffset().x, 320);
    EXPECT_EQ(screen->currentTablePage(), 1);
    EXPECT_EQ(screen->footBtn()->currentTitle(), "我来评价");

    // A deceleration that ends between the pages changes nothing.
    pages.setContentOffset(platform::Point(150, 0));
    // Calling the delegate directly checks that a stop at 150, between the pages, changes nothing.
    screen->scrollViewDidEndDecelerating(pages);
    EXPECT_EQ(screen->currentTablePage(), 1);
    EXPECT_EQ(screen->footBtn()->currentTitle(), "我来评价");
    // Another scroll view of the screen ending at 0 is not the pages.
    screen->detailTableView()->setContentOffset(platform::Point(0, 0));
    screen->scrollViewDidEndDecelerating(*screen->detailTableView());
    EXPECT_EQ(screen->currentTablePage(), 1);
    pages.setContentOffset(platform::Point(0, 0));
    // A stop at 0 on the pages returns to the detail page and the download footer.
    screen->scrollViewDidEndDecelerating(pages);
    EXPECT_EQ(screen->currentTablePage(), 0);
    EXPECT_EQ(screen->footBtn()->currentTitle(), "下载");
}

TEST_F(AppDetailScreenTest, ClosingTheLoginScreenAsksForEverythingAgain) {
    auto screen = open(record(Value::dictionary({{"ID", "p1"}})));
    ASSERT_TRUE(driver_->tapText("评价"));
    // Logged out, the entry is gated: the login screen is presented inside a navigation controller
    // and the text view does not take the keyboard.
    ASSERT_TRUE(driver_->tapText("我来评价"));
    auto presented = screen->presentedViewController();
    ASSERT_TRUE(presented);
    auto login = std::dynamic_pointer_cast<platform::NavigationController>(presented);
    ASSERT_TRUE(login);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(login->topViewController()));
    EXPECT_FALSE(screen->commentTextView()->isFirstResponder());
    // Dismissing the login makes the screen appear again, which repeats all three requests.
    presented->dismissViewController(false);
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(waitForApps("KVR3102", 2));
    EXPECT_TRUE(waitForApps("KVR3106", 2));
    EXPECT_TRUE(waitForApps("KVR3103", 2));
}

}  // namespace
}  // namespace marlevo
