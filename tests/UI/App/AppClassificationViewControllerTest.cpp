// The lists screen: its segments, paging from the rows held, replies filed with the segment that
// asked, and its "分类" page with the area and trade chooser.

#include "src/UI/App/AppClassificationViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "tests/UI/App/CatalogueScreenFixture.h"

namespace marlevo {
namespace {

// Every test gets one area and one trade for the chooser on the 分类 page, and queues its own
// KVR3105 list pages.
class AppClassificationViewControllerTest : public testing::CatalogueScreenFixture {
protected:
    AppClassificationViewControllerTest() {
        appReply("KVR3108", R"({"STATE": 0, "DATAS": [{"ID": "ar1", "NAME": "华东", "COUNT": "7"}]})");
        appReply("KVR3109", R"({"STATE": 0, "DATAS": [{"NAME": "钢铁", "COUNT": 12}]})");
    }

    // Opens the lists on a segment, over a root screen.
    void open(long long segment, std::int32_t route = 0, long long chooserTab = 0) {
        // The lists screen is pushed over a plain root without animation. Segment, route and
        // chooser tab are all set before the push.
        navigation_ = show(platform::ViewController::make<platform::ViewController>());
        lists_ = platform::ViewController::make<AppClassificationViewController>();
        lists_->setCurrentIndex(segment);
        lists_->setAppOrsearchOfType(route);
        lists_->setAreaOrTradeBtnIndex(chooserTab);
        navigation_->pushViewController(lists_, false);
        ASSERT_TRUE(settle());
    }
    // Returns the id of each row held for a segment, with "?" for a row without one, so a missing
    // id shows up in comparisons.
    std::vector<std::string> ids(long long segment) const {
        std::vector<std::string> out;
        for (const auto& row : *lists_->rowsOf(segment)) {
            out.push_back(row->iDProperty().value_or("?"));
        }
        return out;
    }
    // "START_POS" and "TYPE" of each list request so far.
    std::vector<std::string> pages() const {
        std::vector<std::string> out;
        // "1@20", for example, means TYPE 1 asked from START_POS 20.
        for (const auto& fields : appSent("KVR3105")) {
            out.push_back(fields.at("TYPE") + "@" + fields.at("START_POS"));
        }
        return out;
    }
    // tableArray holds one table per segment, indexed like the segments.
    platform::TableView& table(long long segment) { return *lists_->tableArray()[segment]; }
    void pullUp(long long segment) {
        // Starting the footer refresh stands in for the user's pull-up.
        platform::RefreshFooter::of(table(segment))->beginRefreshing();
        ASSERT_TRUE(settle());
    }
    void pullDown(long long segment) {
        platform::RefreshHeader::of(table(segment))->beginRefreshing();
        ASSERT_TRUE(settle());
    }
    // True while either pull control is still refreshing; used to check that a pull ended even
    // when nothing was asked.
    bool refreshing(long long segment) {
        return platform::RefreshFooter::of(table(segment))->isRefreshing() ||
               platform::RefreshHeader::of(table(segment))->isRefreshing();
    }

    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
    std::shared_ptr<AppClassificationViewController> lists_;
};

TEST_F(AppClassificationViewControllerTest, SegmentsTitlesTypesAndTheFirstPage) {
    // apps(prefix, start, n) serves n rows with ids counting up from prefix+start, as the r0 to r2
    // below show.
    appQueue("KVR3105", apps("r", 0, 3));
    open(0);
    EXPECT_EQ(lists_->title(), "推荐应用");
    // The recommended segment's first page asks for 20 rows from 0 with TYPE 1.
    EXPECT_EQ(appSent("KVR3105").front(), (std::map<std::string, std::string>{
                                              {"ADAPTER", "KVR3105"},
                                              {"TOKEN", ""},
                                              {"START_POS", "0"},
                                              {"COUNT", "20"},
                                              {"TYPE", "1"},
                                          }));
    // The chooser loads its areas as the screen loads, whatever the segment.
    EXPECT_EQ(appSent("KVR3108"), (std::vector<std::map<std::string, std::string>>{
                                      {{"ADAPTER", "KVR3108"}, {"TOKEN", ""}, {"OBJ_ID", ""}}}));
    EXPECT_EQ(ids(0), (std::vector<std::string>{"r0", "r1", "r2"}));
    // Opening the screen records exactly one page view.
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"资讯分类-[AppClassificationViewController]"});

    struct Case {
        const char* button;
        const char* title;
        const char* type;
        double rowHeight;
    };
    // Each case gives a segment button, the title it sets, the TYPE it asks for and its row
    // height. 分类 has no list, so it has no type and no height.
    const Case cases[] = {
        {"排名", "排名应用", "2", 69}, {"最新", "最新应用", "3", 103}, {"分类", "分类应用", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        appQueue("KVR3105", apps(c.type, 0, 2));
        const std::size_t before = appSent("KVR3105").size();
        ASSERT_TRUE(driver_.tapText(c.button)) << driver_.lastError();
        ASSERT_TRUE(settle());
        driver_.advance(1);
        EXPECT_EQ(lists_->title(), c.title);
        if (std::string(c.type).empty()) {
            // The 分类 segment sends no list request and leaves dataSourceArr null.
            EXPECT_EQ(appSent("KVR3105").size(), before);
            EXPECT_EQ(lists_->dataSourceArr(), nullptr);
            continue;
        }
        EXPECT_EQ(appSent("KVR3105").back().at("TYPE"), c.type);
        // Row height depends on the segment: 69 for 排名 and 103 for 最新.
        EXPECT_EQ(table(lists_->currentIndex()).rectForRowAtIndexPath({0, 0}).height(), c.rowHeight);
    }
    // A segment with rows shows them without asking again.
    const std::size_t before = appSent("KVR3105").size();
    // Back on 推荐, the three held rows are shown and no request is sent.
    ASSERT_TRUE(driver_.tapText("推荐"));
    driver_.advance(1);
    EXPECT_EQ(appSent("KVR3105").size(), before);
    EXPECT_EQ(ids(0), (std::vector<std::string>{"r0", "r1", "r2"}));
}

TEST_F(AppClassificationViewControllerTest, PullUpAsksFromTheRowsHeldAndAShortPageEndsThatSegmentOnly) {
    appQueue("KVR3105", apps("r", 0, 20));
    open(0);
    // A short page of 5 after 20 held is asked from 20, leaves 25 held, and turns mayHaveMore
    // false for segment 0.
    appQueue("KVR3105", apps("r", 20, 5));
    pullUp(0);
    EXPECT_EQ(pages(), (std::vector<std::string>{"1@0", "1@20"}));
    EXPECT_EQ(ids(0).size(), 25u);
    EXPECT_EQ(ids(0)[20], "r20");
    EXPECT_FALSE(lists_->mayHaveMore(0));
    // 25 held after a short page: nothing more is asked, and the pull ends at once.
    pullUp(0);
    // No request is sent, yet the pull is ended.
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_FALSE(refreshing(0));

    // Another segment pages on.
    appQueue("KVR3105", apps("n", 0, 20));
    ASSERT_TRUE(driver_.tapText("最新"));
    ASSERT_TRUE(settle());
    driver_.advance(1);
    appQueue("KVR3105", apps("n", 20, 20));
    // Segment 2 pages from its own count ("3@20", 40 held), unaffected by segment 0 having ended.
    pullUp(2);
    EXPECT_EQ(pages().back(), "3@20");
    EXPECT_EQ(ids(2).size(), 40u);

    // 7 held: nothing to ask.
    appQueue("KVR3105", apps("k", 0, 7));
    // The pull-down replaces the 40 rows with the 7 returned. Since 7 is fewer than a page of 20,
    // the following pull-up sends nothing.
    pullDown(2);
    EXPECT_EQ(ids(2).size(), 7u);
    const std::size_t sentBefore = pages().size();
    pullUp(2);
    EXPECT_EQ(pages().size(), sentBefore);
    EXPECT_FALSE(refreshing(2));

    // Nothing held after a failed first page: a pull-up asks from 0, and the reply replaces.
    appQueue("KVR3105", testsupport::FixtureReply(503, "text/html"));
    // A 503 on the first page leaves segment 1 empty, with both the pull and the indicator ended.
    ASSERT_TRUE(driver_.tapText("排名"));
    ASSERT_TRUE(settle());
    driver_.advance(1);
    EXPECT_TRUE(ids(1).empty());
    EXPECT_FALSE(refreshing(1));
    EXPECT_TRUE(indicatorDown());
    appQueue("KVR3105", apps("g", 0, 3));
    // With nothing held, the pull-up asks "2@0", a first page, and its rows replace the list
    // instead of being appended.
    pullUp(1);
    EXPECT_EQ(pages().back(), "2@0");
    EXPECT_EQ(ids(1), (std::vector<std::string>{"g0", "g1", "g2"}));
}

// A server that brings more than the 20 rows a page asks for: the rows past 20 are dropped with a
// log line, and the next page asks from the 20 rows held.
TEST_F(AppClassificationViewControllerTest, RowsPastThePageAreDroppedAndTheNextPageAsksFromTheRowsHeld) {
    // The capture starts before open, so the log line from the first reply is caught.
    platform::LogCapture log;
    appQueue("KVR3105", apps("r", 0, 27));
    open(0);
    // The 27 rows returned are cut to 20, r0 to r19, and the table shows those 20.
    ASSERT_EQ(ids(0).size(), 20u);
    EXPECT_EQ(ids(0).back(), "r19");
    EXPECT_EQ(table(0).numberOfRowsInSection(0), 20);
    EXPECT_TRUE(log.contains("KVR3105 reply brought 27 rows, 20 asked for: the rows past 20 are dropped"));
    appQueue("KVR3105", apps("r", 20, 20));
    pullUp(0);
    // The second page asks from the 20 rows held, not the 27 returned, so r20 follows r19 with no
    // gap and no repeat.
    EXPECT_EQ(pages(), (std::vector<std::string>{"1@0", "1@20"}));
    ASSERT_EQ(ids(0).size(), 40u);
    EXPECT_EQ(ids(0)[20], "r20");
    EXPECT_EQ(ids(0).back(), "r39");
}

TEST_F(AppClassificationViewControllerTest, RepliesGoToTheSegmentThatAskedAndStaleOnesAreDropped) {
    appQueue("KVR3105", apps("r", 0, 20));
    open(0);
    // A pull-up of the recommended list is under way when the user moves to the newest list.
    server_.holdReplies();
    appQueue("KVR3105", apps("r", 20, 3));
    appQueue("KVR3105", apps("n", 0, 2));
    std::size_t arrived = server_.requestCount();
    platform::RefreshFooter::of(table(0))->beginRefreshing();
    // Waiting for each request in turn keeps the footer's request ahead of the tab's.
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    ASSERT_TRUE(driver_.tapText("最新"));
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    // The pull-up reply is filed with segment 0, now 23 rows, although segment 2 is current;
    // segment 2 gets only its own first page.
    EXPECT_EQ(ids(0).size(), 23u);
    EXPECT_EQ(ids(2), (std::vector<std::string>{"n0", "n1"}));

    // Two first pages under way, the earlier answering last: the earlier is dropped.
    appQueue("KVR3105", testsupport::FixtureReply(200, "text/html", apps("old", 0, 1)).withDelay(1));
    appQueue("KVR3105", apps("new", 0, 1));
    arrived = server_.requestCount();
    // reappear makes segment 2 ask for its first page again, and pullDown then asks once more;
    // only the later request's reply is kept.
    reappear(*navigation_);
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    pullDown(2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(2), std::vector<std::string>{"new0"});

    // A further page whose rows were replaced meanwhile no longer fits, and is dropped.
    appQueue("KVR3105", apps("x", 0, 20));
    pullDown(2);
    // The "late" second page is delayed, so the pull-down's four "y" rows replace the list before
    // it arrives.
    appQueue("KVR3105", testsupport::FixtureReply(200, "text/html", apps("late", 20, 5)).withDelay(1));
    appQueue("KVR3105", apps("y", 0, 4));
    arrived = server_.requestCount();
    platform::RefreshFooter::of(table(2))->beginRefreshing();
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    pullDown(2);
    ASSERT_TRUE(settle());
    // The late page is dropped instead of being appended to the four y rows, and both pull
    // controls and the indicator end.
    EXPECT_EQ(ids(2), (std::vector<std::string>{"y0", "y1", "y2", "y3"}));
    EXPECT_FALSE(refreshing(2));
    EXPECT_TRUE(indicatorDown());
}

TEST_F(AppClassificationViewControllerTest,
       ASwipeChoosesAPageOnlyWhenSettledOnItAndEveryReturnReloadsFromTheTop) {
    appQueue("KVR3105", apps("r", 0, 20));
    open(0);
    auto& pagesView = *lists_->tableScrollview();
    // Pages are 320 wide, so 650 lies inside the third page. Index and title follow the swipe, but
    // because the offset is not exactly on that page, no list request is sent.
    pagesView.setContentOffset(platform::Point(650, 0));
    lists_->scrollViewDidEndDecelerating(pagesView);
    EXPECT_EQ(lists_->currentIndex(), 2);
    EXPECT_EQ(lists_->title(), "最新应用");
    EXPECT_EQ(pages().size(), 1u);
    appQueue("KVR3105", apps("n", 0, 2));
    // At exactly 640, the third page's left edge, the segment's first page "3@0" is asked for.
    pagesView.setContentOffset(platform::Point(640, 0));
    lists_->scrollViewDidEndDecelerating(pagesView);
    ASSERT_TRUE(settle());
    EXPECT_EQ(pages().back(), "3@0");
    EXPECT_EQ(ids(2), (std::vector<std::string>{"n0", "n1"}));

    // 960 is the 分类 page, and the segment view follows the swipe to index 3.
    pagesView.setContentOffset(platform::Point(960, 0));
    lists_->scrollViewDidEndDecelerating(pagesView);
    EXPECT_EQ(lists_->currentIndex(), 3);
    EXPECT_EQ(lists_->title(), "分类应用");
    EXPECT_EQ(lists_->segmentView()->currentIndex(), 3);

    // Back on the newest page: a return asks for its first page again; the others keep theirs.
    pagesView.setContentOffset(platform::Point(640, 0));
    lists_->scrollViewDidEndDecelerating(pagesView);
    appQueue("KVR3105", apps("m", 0, 1));
    // On returning, the current segment 2 asks for its first page again and its rows are replaced
    // by "m0", while segment 0 keeps its 20.
    comeBack(*navigation_);
    EXPECT_EQ(pages().back(), "3@0");
    EXPECT_EQ(ids(2), std::vector<std::string>{"m0"});
    EXPECT_EQ(ids(0).size(), 20u);

    // A swipe to the right on the first page goes back.
    pagesView.setContentOffset(platform::Point(0, 0));
    lists_->scrollViewDidEndDecelerating(pagesView);
    // With the offset back at 0, the swipe back pops the lists screen and leaves only the root.
    ASSERT_TRUE(driver_.swipeBack()) << driver_.lastError();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(AppClassificationViewControllerTest, RowsAndTheirButtonsOpenTheAppAndTheTradeResults) {
    appQueue("KVR3105", apps("r", 0, 3));
    open(0);
    // "行业r2" is the trade button on row r2. Tapping it pushes results with key TRADE, no id, and
    // that name as both trade name and title.
    ASSERT_TRUE(driver_.tapText("行业r2")) << driver_.lastError() << driver_.dump();
    auto results = top<AppSearchResultViewController>(*navigation_);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->key(), "TRADE");
    EXPECT_EQ(results->keyId(), "");
    EXPECT_EQ(results->tradeName(), "行业r2");
    EXPECT_EQ(results->titleName(), "行业r2");
    navigation_->popViewController(false);
    ASSERT_TRUE(settle());

    // Tapping row 1 pushes the detail screen for that row's data and deselects the row.
    table(0).tapRow({0, 1});
    driver_.runUntilIdle();
    auto detail = top<AppDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData()->iDProperty(), "r1");
    EXPECT_FALSE(table(0).indexPathForSelectedRow().has_value());
}

TEST_F(AppClassificationViewControllerTest, TheClassificationPageShowsTheChooserAndAChoiceOpensItsResults) {
    // Opening on segment 3 sends no list request and scrolls to 960, the fourth page.
    open(3);
    EXPECT_EQ(lists_->title(), "分类应用");
    EXPECT_TRUE(appSent("KVR3105").empty());
    EXPECT_EQ(lists_->tableScrollview()->contentOffset().x, 960);
    const auto& chooser = lists_->classificationView();
    ASSERT_NE(chooser, nullptr);
    // The chooser sits on the fourth page and is 64 taller than the pages view.
    EXPECT_EQ(chooser->view()->frame(),
              platform::Rect(960, 0, 320, lists_->tableScrollview()->frame().height() + 64));
    EXPECT_TRUE(chooser->buttonArray()[0]->isSelected());
    // Choosing an area in the chooser pushes results with key AREA, the area's id and its name.
    ASSERT_TRUE(driver_.tapText("华东(7)")) << driver_.lastError() << driver_.dump();
    auto results = top<AppSearchResultViewController>(*navigation_);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->keyId(), "ar1");
    EXPECT_EQ(results->key(), "AREA");
    EXPECT_EQ(results->tradeName(), "");
    EXPECT_EQ(results->titleName(), "华东");
}

}  // namespace
}  // namespace marlevo
