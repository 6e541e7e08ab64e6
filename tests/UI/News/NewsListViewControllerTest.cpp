/*
 * Tests the category news list screen. It loads KVR4105 pages per segment, putting newer rows on
 * top on a pull-down and adding older ones below on a pull-up. Segments 0 and 1 keep their rows in
 * ManagerGlobeUntil's shared arrays, while segment 3 keeps them in the screen's own newsListArray.
 * It also drops late replies, shows refusals, opens articles and gates the back swipe. The fixture
 * pushes a NewsListViewController over generated categories. loads() strips the fixed fields so
 * request sequences compare as QUERY_TYPE, LAST_TIME, CATALOGUE and TOTAL_COUNT. Replies are
 * queued before open because the screen requests as it appears.
 */
#include "src/UI/News/NewsListViewController.h"

#include <gtest/gtest.h>

#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/Model/NewsCategoryDATAS.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/News/NewDetailViewController.h"
#include "tests/UI/FeedScreenFixture.h"

namespace marlevo {
namespace {

using Fields = std::map<std::string, std::string>;

// A category reply of articles with the ids given, each dated "T<id>".
std::string articles(std::initializer_list<std::string> ids, const std::string& total = "") {
    // TOTAL_COUNT is added only when given, as a quoted string. For ids {"9", "8"} and total "35"
    // this yields {"STATE": 0, "TOTAL_COUNT": "35", "DATAS": [{"ID": "9", "TITLE": "标题9",
    // "CREATE_TIME": "T9"},{… "8" …}]}.
    std::string out = R"({"STATE": 0, )" + (total.empty() ? "" : R"("TOTAL_COUNT": ")" + total + R"(", )") +
                      R"("DATAS": [)";
    // first keeps the comma out before the first entry; an empty id list gives an empty DATAS
    // array.
    bool first = true;
    for (const auto& id : ids) {
        out += std::string(first ? "" : ",") + R"({"ID": ")" + id + R"(", "TITLE": "标题)" + id +
               R"(", "CREATE_TIME": "T)" + id + R"("})";
        first = false;
    }
    return out + "]}";
}

// The categories carry only a NAME, 栏目0 up to 栏目<count-1>, which the screen sends as CATALOGUE. A
// count of 0 gives an empty list.
std::vector<std::shared_ptr<Record>> categoryList(int count) {
    std::vector<std::shared_ptr<Record>> list;
    for (int i = 0; i < count; ++i) {
        auto category = std::make_shared<NewsCategoryDATAS>();
        category->setNAME("栏目" + std::to_string(i));
        list.push_back(category);
    }
    return list;
}

std::vector<std::string> ids(const ManagerGlobeUntil::Articles& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        // A row without an id shows as "?", so a mismatch still prints readably.
        out.push_back(row->iDProperty().value_or("?"));
    }
    return out;
}

class NewsListViewControllerTest : public testing::FeedScreenFixture {
protected:
    // The category screen at the index, over `count` categories, pushed on a tab's root.
    std::shared_ptr<NewsListViewController> open(long long index, int count = 3) {
        // The root screen is made once and kept, so close() followed by open() pushes onto the
        // same navigation stack.
        if (!navigation_) {
            navigation_ = show(platform::ViewController::make<platform::ViewController>());
        }
        list_ = platform::ViewController::make<NewsListViewController>();
        // The index and the categories are set before the push, so the first load already names
        // the chosen category: open(1) sends CATALOGUE 栏目1.
        list_->setCurrentIndex(index);
        list_->setDatasArray(categoryList(count));
        navigation_->pushViewController(list_, false);
        loop().runUntilIdle();
        return list_;
    }
    void close() {
        navigation_->popViewController(false);
        loop().runUntilIdle();
        // Dropping the reference lets the next open build a fresh screen instead of reusing this
        // one.
        list_.reset();
    }
    // The KVR4105 fields, without TOKEN, START_POS, COUNT (checked once).
    std::vector<Fields> loads() const {
        std::vector<Fields> out;
        for (auto fields : sent("KVR4105")) {
            // ADAPTER, TOKEN, START_POS and COUNT do not change between requests, so only the
            // fields that do change are compared; the first test checks the full set once.
            for (const char* key : {"ADAPTER", "TOKEN", "START_POS", "COUNT"}) {
                fields.erase(key);
            }
            out.push_back(fields);
        }
        return out;
    }
    // The arguments follow the order QUERY_TYPE, LAST_TIME, CATALOGUE, TOTAL_COUNT.
    static Fields load(const char* query, const char* mark, const char* category, const char* total) {
        return {{"QUERY_TYPE", query}, {"LAST_TIME", mark}, {"CATALOGUE", category}, {"TOTAL_COUNT", total}};
    }
    static bool indicatorShown() { return HudPresenter::shared().currentIndicator() != nullptr; }
    bool anyRefreshing() {
        // A header or footer still spinning on any segment's table counts, not only on the current
        // segment's, so a refresh left running on a hidden page is caught.
        for (const auto& table : list_->tableArray()) {
            if (platform::RefreshHeader::of(*table)->isRefreshing() ||
                platform::RefreshFooter::of(*table)->isRefreshing()) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
    std::shared_ptr<NewsListViewController> list_;
};

TEST_F(NewsListViewControllerTest, FirstOpeningAppendsThenReopeningPutsNewerOnTopAndPullUpAppendsOlder) {
    queueReply("KVR4105", articles({"9", "8"}, "35"));
    // Holding the reply keeps the first load pending, so the indicator can be seen before any rows
    // arrive.
    server_.holdReplies();
    open(1);
    EXPECT_EQ(list_->title(), "资讯");
    EXPECT_TRUE(list_->navigationItem().leftBarButtonItem().has_value());
    EXPECT_TRUE(indicatorShown());
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(indicatorShown());
    // The first request asks PRE with an empty LAST_TIME, START_POS 0 and COUNT 20. It sends
    // TOTAL_COUNT 0 before any total is known.
    EXPECT_EQ(sent("KVR4105").front(), (Fields{{"ADAPTER", "KVR4105"},
                                               {"TOKEN", ""},
                                               {"QUERY_TYPE", "PRE"},
                                               {"LAST_TIME", ""},
                                               {"START_POS", "0"},
                                               {"COUNT", "20"},
                                               {"CATALOGUE", "栏目1"},
                                               {"TOTAL_COUNT", "0"}}));
    EXPECT_EQ(ids(ManagerGlobeUntil::sharedManager().newsListArrTow()), (std::vector<std::string>{"9", "8"}));
    // dataLastTime is the CREATE_TIME of the top row (T9) and dataNextTime that of the bottom row
    // (T8). They become LAST_TIME for the next pull-down and pull-up.
    EXPECT_EQ(list_->dataLastTime(), "T9");
    EXPECT_EQ(list_->dataNextTime(), "T8");
    // Segment 1's table shows the two rows held in newsListArrTow.
    EXPECT_EQ(list_->tableArray()[1]->numberOfRowsInSection(0), 2);
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"资讯分类-[NewsListViewController]"});
    close();
    EXPECT_TRUE(platform::Analytics::shared().openPageViews().empty());

    // Opened again: the rows show at once, no indicator, newer rows go on top in reply order.
    queueReply("KVR4105", articles({"11", "10"}));
    server_.holdReplies();
    open(1);
    // The rows come from the shared array before any reply arrives, which is why no indicator is
    // shown on reopening.
    EXPECT_EQ(list_->tableArray()[1]->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(indicatorShown());
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(ManagerGlobeUntil::sharedManager().newsListArrTow()),
              (std::vector<std::string>{"11", "10", "9", "8"}));

    // Pull-up: older than the last row, appended.
    queueReply("KVR4105", articles({"7"}));
    platform::RefreshFooter::of(*list_->tableArray()[1])->beginRefreshing();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(ManagerGlobeUntil::sharedManager().newsListArrTow()),
              (std::vector<std::string>{"11", "10", "9", "8", "7"}));
    // Reopening asks PRE from T9, the newest row, and the pull-up asks NEXT from T8, the oldest.
    // TOTAL_COUNT is 0 on all three requests.
    EXPECT_EQ(loads(), (std::vector<Fields>{load("PRE", "", "栏目1", "0"), load("PRE", "T9", "栏目1", "0"),
                                            load("NEXT", "T8", "栏目1", "0")}));
    EXPECT_FALSE(anyRefreshing());
}

TEST_F(NewsListViewControllerTest, TheTotalOfAnySegmentGoesWithTheNextRequest) {
    queueReply("KVR4105", articles({"1"}, "35"));
    // The second reply, the one for segment 2, has no rows but a TOTAL_COUNT of "12".
    queueReply("KVR4105", R"({"STATE": 0, "DATAS": [], "TOTAL_COUNT": "12"})");
    open(0);
    ASSERT_TRUE(settle());
    // Tapping another title asks once for it, carrying the total of segment 0.
    ASSERT_TRUE(driver_.tap(*list_->segmentView()->buttonArray()[2])) << driver_.lastError();
    ASSERT_TRUE(settle());
    driver_.advance(1);
    ASSERT_TRUE(settle());
    // The selected title sends nothing.
    ASSERT_TRUE(driver_.tap(*list_->segmentView()->buttonArray()[2])) << driver_.lastError();
    ASSERT_TRUE(settle());
    platform::RefreshHeader::of(*list_->tableArray()[2])->beginRefreshing();
    ASSERT_TRUE(settle());
    // The pull-down on segment 2 carries 12, the total from segment 2's own reply, which came
    // after segment 0's 35.
    EXPECT_EQ(loads(), (std::vector<Fields>{load("PRE", "", "栏目0", "0"), load("PRE", "", "栏目2", "35"),
                                            load("PRE", "", "栏目2", "12")}));
}

TEST_F(NewsListViewControllerTest, AReplyForASegmentLeftMeanwhileIsDroppedAndEveryRefreshEnds) {
    queueReply("KVR4105", articles({"1"}));
    server_.holdReplies();
    open(0);
    // With replies held, the first load and this pull-down are both pending when the swipe moves
    // away.
    platform::RefreshHeader::of(*list_->tableArray()[0])->beginRefreshing();
    // Two requests: the load sent on opening and the pull-down.
    ASSERT_TRUE(server_.waitForRequests(loop(), 2));
    // A swipe to segment 1 settles before the replies come.
    ASSERT_TRUE(driver_.drag(*list_->tableScrollview(), {-200, 0}, {-600, 0})) << driver_.lastError();
    driver_.advance(1);
    ASSERT_EQ(list_->currentIndex(), 1);
    ASSERT_TRUE(server_.waitForRequests(loop(), 3));
    EXPECT_EQ(loads().back(), load("PRE", "", "栏目1", "0"));
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    // The replies come after segment 1 became current. Neither the segment 0 array nor the segment
    // 1 array ends up holding rows.
    EXPECT_TRUE(ManagerGlobeUntil::sharedManager().newsListArrOne().empty());
    EXPECT_TRUE(ManagerGlobeUntil::sharedManager().newsListArrTow().empty());
    // The refresh controls and the indicator still stop, even though the replies were dropped.
    EXPECT_FALSE(anyRefreshing());
    EXPECT_FALSE(indicatorShown());
}

TEST_F(NewsListViewControllerTest, FromTheFourthSegmentTheScreenKeepsRowsAndMarks) {
    queueReply("KVR4105", articles({"5", "4"}));
    queueReply("KVR4105", articles({"6"}));
    // Five categories opened at index 3, the fourth segment.
    open(3, 5);
    ASSERT_TRUE(settle());
    ASSERT_NE(list_->newsListArray(), nullptr);
    EXPECT_EQ(ids(*list_->newsListArray()), (std::vector<std::string>{"5", "4"}));
    EXPECT_EQ(list_->tableArray()[3]->numberOfRowsInSection(0), 2);
    // None of the three shared arrays takes these rows; segment 3 keeps them in newsListArray
    // only.
    for (auto* shared : {&ManagerGlobeUntil::sharedManager().newsListArrOne(),
                         &ManagerGlobeUntil::sharedManager().newsListArrTow(),
                         &ManagerGlobeUntil::sharedManager().newsListArrThree()}) {
        EXPECT_TRUE(shared->empty());
    }
    platform::RefreshHeader::of(*list_->tableArray()[3])->beginRefreshing();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(*list_->newsListArray()), (std::vector<std::string>{"6", "5", "4"}));
    // The pull-down's mark is T5, the top row of the screen's own list, and its row 6 goes above
    // it.
    EXPECT_EQ(loads().back(), load("PRE", "T5", "栏目3", "0"));
}

TEST_F(NewsListViewControllerTest, RefusedRepliesShowWhyAndARowOpensItsArticle) {
    queueReply("KVR4105", articles({"1", "2"}));
    // STATE 1 is a refusal, and its MSG is what the HUD must show.
    queueReply("KVR4105", R"({"STATE": 1, "MSG": "栏目维护中"})");
    open(0);
    ASSERT_TRUE(settle());
    platform::RefreshHeader::of(*list_->tableArray()[0])->beginRefreshing();
    ASSERT_TRUE(settle());
    const auto& hud = HudPresenter::shared().currentHud();
    ASSERT_NE(hud, nullptr);
    // The text may sit in the label or in the details, so both are joined before comparing.
    EXPECT_EQ(hud->labelText() + hud->detailsLabelText(), "栏目维护中");
    // The refused pull-down leaves the rows from the first load as they were.
    EXPECT_EQ(ids(ManagerGlobeUntil::sharedManager().newsListArrOne()), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(anyRefreshing());
    driver_.advance(2);

    // Row 1 holds article "2". EXPECT_EQ on shared_ptr compares pointers, so the detail screen
    // must get this very record.
    const auto record = ManagerGlobeUntil::sharedManager().newsListArrOne()[1];
    ASSERT_TRUE(driver_.tap(*list_->tableArray()[0]->cellForRowAtIndexPath({0, 1}))) << driver_.lastError();
    auto detail = top<NewDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->homeListData(), record);
}

TEST_F(NewsListViewControllerTest, WithoutCategoriesOrNetworkNothingIsSentAndNothingSpins) {
    // With no categories nothing is loaded and newsListArray stays null.
    open(0, 0);
    EXPECT_EQ(list_->newsListArray(), nullptr);
    close();
    // With the network off, neither the opening load nor the pull-up sends anything, and the
    // footer stops on its own.
    setNetwork(false);
    open(1);
    platform::RefreshFooter::of(*list_->tableArray()[1])->beginRefreshing();
    loop().runUntilIdle();
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_FALSE(indicatorShown());
    EXPECT_FALSE(anyRefreshing());
}

TEST_F(NewsListViewControllerTest, TheBackSwipeWorksOnlyFromTheFirstPage) {
    open(1);
    // At segment 1 the paging view is scrolled away from its start, so the back swipe is off.
    // Resetting the offset to 0 turns it back on.
    EXPECT_FALSE(navigation_->canSwipeBack());
    list_->tableScrollview()->setContentOffset({0, 0});
    EXPECT_TRUE(navigation_->canSwipeBack());
}

}  // namespace
}  // namespace marlevo
