/*
 * Drives the Home screen through a shared feed fixture that scripts server replies per adapter
 * code, records the form each request sent and runs the loop until the replies settle. Each test
 * opens Home inside a swipe-back navigation controller through open(). It then reappears, pulls
 * the refresh header or taps through the fixture's driver, and checks the fields sent, the rows,
 * the banner strip, the HUD and the indicator. In these tests KVR4111 replies carry banners,
 * KVR4115 the article list and KVR4110 the categories. A second suite loads the article row from
 * its nib on its own and checks its labels and tag frame for each read state.
 */
#include "src/UI/Home/HomeViewController.h"

#include <gtest/gtest.h>

#include "platform/services/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ListTableViewCell.h"
#include "src/UI/Base/ListTableViewCellNib.h"
#include "src/UI/News/NewDetailViewController.h"
#include "tests/UI/FeedScreenFixture.h"

namespace marlevo {
namespace {

using Fields = std::map<std::string, std::string>;

// A list reply of articles "a<i>" for the numbers given.
std::string articles(std::initializer_list<int> numbers) {
    std::string out = R"({"STATE": 0, "DATAS": [)";
    bool first = true;
    for (int n : numbers) {
        const std::string id = std::to_string(n);
        // The first row gets no leading comma and later rows get one, so an empty list yields an
        // empty DATAS array.
        out += std::string(first ? "" : ",") + R"({"ID": "a)" + id + R"(", "TITLE": "标题)" + id +
               R"(", "TIME": "12-0)" + id + R"( 10:00", "OWNER": "资讯中心", "CREATE_TIME": "2026-12-0)" +
               id + R"( 10:00:00", "IMAGE_URL": "file:///etc/passwd"})";
        first = false;
    }
    return out + "]}";
}

// Keeps the opened controller and its navigation controller in members, so the helpers and later
// steps of a test reach the same screen.
class HomeViewControllerTest : public testing::FeedScreenFixture {
protected:
    // Opens Home with banners, list and categories scripted, and waits for the answers.
    std::shared_ptr<HomeViewController> open() {
        // Replies must be scripted before this call, because showing Home sends its requests; a
        // settle() that fails is recorded without stopping the test.
        home_ = platform::ViewController::make<HomeViewController>();
        navigation_ = show(home_);
        EXPECT_TRUE(settle());
        return home_;
    }
    ListTableViewCell* row(int index) {
        // Null when the table gives no cell at that row or a cell of another type.
        return dynamic_cast<ListTableViewCell*>(home_->tableView()->cellForRowAtIndexPath({0, index}).get());
    }
    // Reads the process-wide presenter, so it also sees an indicator put up by anything else in
    // the test.
    static bool indicatorShown() { return HudPresenter::shared().currentIndicator() != nullptr; }
    bool refreshing() { return platform::RefreshHeader::of(*home_->tableView())->isRefreshing(); }
    std::string hudText() {
        const auto& hud = HudPresenter::shared().currentHud();
        // Joins the main and details text of the HUD on screen, since a message can sit in either
        // label; empty when no HUD is up.
        return hud ? hud->labelText() + hud->detailsLabelText() : "";
    }

    std::shared_ptr<HomeViewController> home_;
    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
};

TEST_F(HomeViewControllerTest, LoadsSendTheirFieldsAtLoadAppearanceAndPullDown) {
    // This token must appear as TOKEN in each of the three opening requests.
    ManagerGlobeUntil::sharedManager().setToken("tok-9");
    reply("KVR4115", articles({1, 2}));
    open();
    EXPECT_EQ(home_->title(), "首页");
    EXPECT_EQ(sent("KVR4111"),
              (std::vector<Fields>{{{"ADAPTER", "KVR4111"}, {"TOKEN", "tok-9"}, {"TYPE", "0"}}}));
    EXPECT_EQ(sent("KVR4115"),
              (std::vector<Fields>{
                  {{"ADAPTER", "KVR4115"}, {"TOKEN", "tok-9"}, {"START_POS", "0"}, {"COUNT", "10"}}}));
    EXPECT_EQ(sent("KVR4110"), (std::vector<Fields>{{{"ADAPTER", "KVR4110"}, {"TOKEN", "tok-9"}}}));
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"首页-[HomeViewController]"});

    // A pull-down asks for banners and list again, not for the categories.
    ManagerGlobeUntil::sharedManager().setToken(std::nullopt);
    // The token is cleared first to show that the pull-down reads it afresh: the repeated banner
    // request carries an empty TOKEN.
    platform::RefreshHeader::of(*home_->tableView())->beginRefreshing();
    ASSERT_TRUE(settle());
    // Counts are cumulative: two banner and two list requests, but still one categories request,
    // so the pull-down adds none.
    EXPECT_EQ(sent("KVR4111").size(), 2u);
    EXPECT_EQ(sent("KVR4111").back().at("TOKEN"), "");
    EXPECT_EQ(sent("KVR4115").size(), 2u);
    EXPECT_EQ(sent("KVR4110").size(), 1u);
    EXPECT_FALSE(refreshing());
}

TEST_F(HomeViewControllerTest, AListReplyReplacesTheRowsAndEachRowShowsItsArticle) {
    // Queued replies are used one per request, in order: three rows at open, one row at the first
    // reappearance, none at the second.
    queueReply("KVR4115", articles({1, 2, 3}));
    queueReply(
        "KVR4115",
        R"({"STATE": 0, "DATAS": [{"ID": "x", "TITLE": "另一篇", "OWNER": "一个比一百点还要宽得多的来源名称"}]})");
    queueReply("KVR4115", R"({"STATE": 0, "DATAS": []})");
    open();
    ASSERT_EQ(home_->tableView()->numberOfRowsInSection(0), 3);
    // 88 is the card's 8-point top inset plus its 80-point height, as checked below.
    EXPECT_EQ(home_->tableView()->rectForRowAtIndexPath({0, 1}).height(), 88);
    ListTableViewCell* cell = row(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cellTitleLabel()->text(), "标题1");
    EXPECT_EQ(cell->cellTimeLabel()->text(), "12-01 10:00");
    EXPECT_EQ(cell->cellDataTypeLabel()->text(), "资讯中心");
    // Four characters of 11 points: 44 wide, plus 16, ending at 312.
    EXPECT_EQ(cell->cellDataTypeLabel()->frame().x(), 252);
    EXPECT_EQ(cell->cellDataTypeLabel()->frame().width(), 60);
    EXPECT_EQ(cell->cellDataTypeLabel()->backgroundColor(), platform::Color::fromHexString("e8e4e4"));
    // The card is inset 8 points from each side of the 320-point width, which leaves 304.
    EXPECT_EQ(cell->cardView()->frame(), platform::Rect(8, 8, 304, 80));
    EXPECT_EQ(cell->cardView()->backgroundColor(), platform::Color::white());
    // Only http and https pictures are fetched: a file address keeps the placeholder.
    EXPECT_EQ(cell->cellIconImg()->image()->name(), "ico_default");

    // The next appearance replaces the rows; a tag wider than 100 points is measured at 100.
    reappear(*navigation_);
    ASSERT_TRUE(settle());
    ASSERT_EQ(home_->tableView()->numberOfRowsInSection(0), 1);
    // Nine characters of 11 points fit in the 100-point box: 99 wide, plus 16, ending at 312.
    EXPECT_EQ(row(0)->cellDataTypeLabel()->frame().x(), 197);
    EXPECT_EQ(row(0)->cellDataTypeLabel()->frame().width(), 115);

    // An empty list empties the rows.
    reappear(*navigation_);
    ASSERT_TRUE(settle());
    EXPECT_EQ(home_->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(HomeViewControllerTest, ARefusedOrFailedListKeepsTheRowsShowsWhyAndEndsTheLoad) {
    struct Case {
        const char* name;
        testsupport::FixtureReply reply;
        const char* shown;
    };
    // A refused reply shows the server's MSG; an HTTP 500 and an unparsable body both show the
    // same fixed text.
    const Case cases[] = {
        {"refused", {200, "text/html", R"({"STATE": 1, "MSG": "服务繁忙"})"}, "服务繁忙"},
        {"server error", {500, "text/html", ""}, "连接超时"},
        {"not json", {200, "text/html", "<html>"}, "连接超时"},
    };
    // Two rows are loaded first, so each case can show that a failed reload leaves them in place.
    reply("KVR4115", articles({1, 2}));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.queueReply(testing::kGeneralPath, "KVR4115", c.reply);
        platform::RefreshHeader::of(*home_->tableView())->beginRefreshing();
        ASSERT_TRUE(settle());
        EXPECT_EQ(home_->tableView()->numberOfRowsInSection(0), 2);
        EXPECT_EQ(hudText(), c.shown);
        EXPECT_FALSE(refreshing());
        EXPECT_FALSE(indicatorShown());
        // Two seconds of test clock pass before the next case, so its HUD check reads the text
        // from its own reply.
        driver_.advance(2);
    }
}

TEST_F(HomeViewControllerTest, TheIndicatorShowsOnlyWhileNoRowsAreHeld) {
    queueReply("KVR4115", articles({1}));
    // Holding replies keeps Home loading: the three opening requests arrive, and with no rows held
    // the indicator is up.
    server_.holdReplies();
    home_ = platform::ViewController::make<HomeViewController>();
    navigation_ = show(home_);
    ASSERT_TRUE(server_.waitForRequests(loop(), 3));
    EXPECT_TRUE(indicatorShown());
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(indicatorShown());

    // Second round, with rows already held: it waits until five requests in all have arrived, yet
    // no indicator appears.
    server_.holdReplies();
    reappear(*navigation_);
    ASSERT_TRUE(server_.waitForRequests(loop(), 5));
    EXPECT_FALSE(indicatorShown());
    server_.releaseReplies();
    // Releases and settles the held replies before the test ends.
    ASSERT_TRUE(settle());
}

TEST_F(HomeViewControllerTest, WithoutANetworkNothingIsSentAndNothingKeepsSpinning) {
    // With the network off, neither the open nor the pull-down sends a request, and both the
    // indicator and the refresh header end stopped.
    setNetwork(false);
    open();
    platform::RefreshHeader::of(*home_->tableView())->beginRefreshing();
    loop().runUntilIdle();
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_FALSE(indicatorShown());
    EXPECT_FALSE(refreshing());
}

TEST_F(HomeViewControllerTest, ArticleBannersAndRowsOpenTheArticleAndAReadRowChangesColour) {
    // The first banner has ACTION_TYPE 1 and the second has none; only the second opens an
    // article.
    reply("KVR4111", R"({"STATE": 0, "DATAS": [
        {"TITLE": "应用", "ACTION_TYPE": "1", "OBJ_ID": "p1", "SRC": "http://127.0.0.1:1/b1.png"},
        {"TITLE": "文章", "OBJ_ID": "a7", "SRC": "http://127.0.0.1:1/b2.png"}]})");
    reply("KVR4115", articles({1, 2}));
    open();
    const auto strip = home_->bannerView();
    ASSERT_NE(strip, nullptr);
    // The strip spans the 320-point width at 170 high and is the table's header view; an advance
    // is already pending right after load.
    EXPECT_EQ(strip->frame(), platform::Rect(0, 0, 320, 170));
    EXPECT_EQ(home_->tableView()->tableHeaderView(), strip);
    EXPECT_TRUE(strip->isAdvancePending());

    // The strip opens on the first banner, an app: nothing happens.
    ASSERT_TRUE(driver_.tap(*strip));
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    // Four seconds later it shows the article banner, which opens its article.
    driver_.advance(4.5);
    ASSERT_TRUE(driver_.tap(*strip));
    auto detail = top<NewDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    // The opened record takes the banner's OBJ_ID as its ID, but the banner's TITLE is not copied,
    // so tITLE stays empty.
    EXPECT_EQ(detail->homeListData()->iDProperty(), "a7");
    EXPECT_EQ(detail->homeListData()->tITLE(), std::nullopt);
    ASSERT_TRUE(tapBack(*navigation_));
    ASSERT_TRUE(settle());

    // A row opens its own record; back on Home the row shows in the read colours.
    EXPECT_EQ(row(1)->cellTitleLabel()->textColor(), platform::Color::fromHexString("141414"));
    EXPECT_EQ(row(1)->cellSubTitleLabel()->textColor(), platform::Color::fromHexString("74787b"));
    // The record is taken before the tap, so the test can check that the detail screen holds this
    // same object.
    const auto record = home_->homeListArr()[1];
    ASSERT_TRUE(driver_.tap(*row(1)));
    detail = top<NewDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->homeListData(), record);
    ASSERT_TRUE(tapBack(*navigation_));
    ASSERT_TRUE(settle());
    EXPECT_EQ(row(1)->cellTitleLabel()->textColor(), platform::Color::fromHexString("8e8e8e"));
    EXPECT_EQ(row(1)->cellSubTitleLabel()->textColor(), platform::Color::fromHexString("999999"));
    // Only the tapped row becomes read.
    EXPECT_TRUE(row(1)->isRead());
    EXPECT_FALSE(row(0)->isRead());
}

TEST_F(HomeViewControllerTest, AReplacedStripStopsAdvancing) {
    // Two banners give the strip a pending advance after load.
    reply("KVR4111", R"({"STATE": 0, "DATAS": [{"OBJ_ID": "a1"}, {"OBJ_ID": "a2"}]})");
    open();
    const auto first = home_->bannerView();
    ASSERT_TRUE(first && first->isAdvancePending());
    // Calling the header refresh directly builds a new strip; the old strip must cancel its
    // pending advance while the new one schedules its own.
    home_->headerRereshing();
    ASSERT_TRUE(settle());
    ASSERT_NE(home_->bannerView(), first);
    EXPECT_FALSE(first->isAdvancePending());
    EXPECT_TRUE(home_->bannerView()->isAdvancePending());
}

TEST_F(HomeViewControllerTest, CategoriesBecomeTheProcessWideListWithoutNamelessOnes) {
    // c2 has no NAME and c3 has an empty one; both are dropped, and the other two keep their reply
    // order.
    reply("KVR4110", R"({"STATE": 0, "DATAS": [{"ID": "c1", "NAME": "行业动态"}, {"ID": "c2"},
        {"ID": "c3", "NAME": ""}, {"ID": "c4", "NAME": "物流资讯"}]})");
    open();
    const auto& categories = ManagerGlobeUntil::sharedManager().newsCategory();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0]->nAME(), "行业动态");
    EXPECT_EQ(categories[1]->nAME(), "物流资讯");

    // A refused reply leaves them as they are.
    reply("KVR4110", R"({"STATE": 2, "MSG": "x"})");
    // A non-zero STATE on the next categories request keeps the two held categories rather than
    // clearing them.
    reappear(*navigation_);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().newsCategory().size(), 2u);
}

TEST_F(HomeViewControllerTest, TheLaunchMessageIsPresentedOnce) {
    // The pending message, a dictionary with an aps alert and a read flag, is stored on the shared
    // manager before Home opens.
    auto message = std::make_shared<platform::Value>(platform::Value::dictionary(
        {{"aps", platform::Value::dictionary({{"alert", "通知"}})}, {"MSG_ISREAD_KEY", "Y"}}));
    ManagerGlobeUntil::sharedManager().setCurrentShowMsgDic(message);
    open();
    // After one second Home has presented something and cleared the stored message, so a later
    // appearance finds nothing to show.
    driver_.advance(1);
    EXPECT_NE(home_->presentedViewController(), nullptr);
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().currentShowMsgDic(), nullptr);
}

// The article row alone, in an app environment of its own.
class ArticleRowTest : public testsupport::EnvironmentTest {};

TEST_F(ArticleRowTest, EachReadStateShowsTheArticleInItsColours) {
    // Each label as text | colour | font.
    const auto look = [](const platform::Label& label) {
        return label.text() + " | " + label.textColor().description() + " | " + label.font().description();
    };
    struct Case {
        const char* name;
        platform::Value article;
        bool read;
        std::string title;
        std::string subTitle;
        std::string time;
        std::string tag;
        platform::Rect tagFrame;
    };
    // A tag frame is 16 points plus the text width capped at 100, right-aligned to 312: four
    // characters give 60 wide at 252, no text gives 16 at 296, and the long owner gives 115 at
    // 197.
    const std::vector<Case> cases = {
        {"unread",
         platform::Value::dictionary({{"ID", "n1"},
                                      {"TITLE", "仓单质押融资服务上线"},
                                      {"TIME", "12-01 10:00"},
                                      {"OWNER", "资讯中心"}}),
         false, "仓单质押融资服务上线 | #141414 | system 15", " | #74787b | system 15",
         "12-01 10:00 | #999999 | system 11", "资讯中心 | #666666 | system 11",
         platform::Rect(252, 63, 60, 17)},
        {"read",
         platform::Value::dictionary({{"ID", "n1"},
                                      {"TITLE", "仓单质押融资服务上线"},
                                      {"TIME", "12-01 10:00"},
                                      {"OWNER", "资讯中心"}}),
         true, "仓单质押融资服务上线 | #8e8e8e | system 15", " | #999999 | system 15",
         "12-01 10:00 | #999999 | system 11", "资讯中心 | #666666 | system 11",
         platform::Rect(252, 63, 60, 17)},
        {"read, no fields", platform::Value::dictionary({}), true, " | #8e8e8e | system 15",
         " | #999999 | system 15", " | #999999 | system 11", " | #666666 | system 11",
         platform::Rect(296, 63, 16, 17)},
        {"unread, owner over 100 points",
         platform::Value::dictionary(
             {{"TITLE", "冬季运输提示"}, {"OWNER", "一个比一百点还要宽得多的来源名称"}}),
         false, "冬季运输提示 | #141414 | system 15", " | #74787b | system 15", " | #999999 | system 11",
         "一个比一百点还要宽得多的来源名称 | #666666 | system 11", platform::Rect(197, 63, 115, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh cell from the nib, so no colour or frame carries over from the
        // previous state.
        auto cell = ListTableViewCellNib::load();
        EXPECT_EQ(cell->reuseIdentifier(), "ListTableViewCell");
        cell->setContentWithData(HomeListDATAS::modelObjectWithDictionary(c.article));
        // The read state is set after the content. Only the title and subtitle colours change with
        // it; the time and tag colours stay the same.
        cell->newsIsRead(c.read);
        EXPECT_EQ(look(*cell->cellTitleLabel()), c.title);
        EXPECT_EQ(look(*cell->cellSubTitleLabel()), c.subTitle);
        EXPECT_EQ(look(*cell->cellTimeLabel()), c.time);
        EXPECT_EQ(look(*cell->cellDataTypeLabel()), c.tag);
        EXPECT_EQ(cell->cellDataTypeLabel()->backgroundColor(), platform::Color::fromHexString("e8e4e4"));
        EXPECT_EQ(cell->cellDataTypeLabel()->frame(), c.tagFrame);
        EXPECT_EQ(cell->cardView()->backgroundColor(), platform::Color::white());
        EXPECT_EQ(cell->cardView()->frame(), platform::Rect(8, 8, 304, 80));
    }
}

}  // namespace
}  // namespace marlevo
