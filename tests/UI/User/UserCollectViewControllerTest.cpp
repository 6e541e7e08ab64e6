/*
 * Drives UserCollectViewController against the fixture server. Its two segments fetch articles
 * with KVR4116 from kGeneralPath and apps with KVR3111 from kAppsPath, each into its own table in
 * tableArray. The fixture answers both with standing lists, two articles and three apps. open()
 * pushes the screen and waits for its first article fetch and every reply, so each test starts on
 * the articles with two rows. Request counts only grow during a test, so tests compare them with
 * earlier counts or wait for them to reach a number.
 */
#include "src/UI/User/UserCollectViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/Base/AppTableViewCell.h"
#include "src/UI/News/NewDetailViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

// App requests go to their own path, apart from the article requests at the base fixture's
// kGeneralPath.
constexpr char kAppsPath[] = "svc/apps";
constexpr char kFavouriteArticles[] =
    R"({"STATE": 0, "DATAS": [{"ID": "n1", "TITLE": "仓单质押融资服务上线"}, {"ID": "n2", "TITLE": "冬季运输提示"}]})";
// Only the first app has TRADES, so only its row shows a trade button, and that button's search
// uses "钢铁".
constexpr char kFavouriteApps[] =
    R"({"STATE": 0, "DATAS": [{"ID": "p1", "APP_NAME": "钢易通", "TRADES": ["钢铁"]},)"
    R"({"ID": "p2", "APP_NAME": "金属行情宝"}, {"ID": "p3", "APP_NAME": "田间直供"}]})";

class UserCollectTest : public testsupport::ClientFixture {
protected:
    UserCollectTest() {
        // Standing replies: any fetch for which a test has not queued its own answer gets these
        // lists.
        server_.reply(kGeneralPath, "KVR4116", json(kFavouriteArticles));
        server_.reply(kAppsPath, "KVR3111", json(kFavouriteApps));
    }
    // Checks with EXPECT, as gtest's ASSERT macros return void and cannot be used in a function
    // that returns a value.
    std::shared_ptr<UserCollectViewController> open() {
        auto screen = platform::ViewController::make<UserCollectViewController>();
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        EXPECT_TRUE(waitForSent("KVR4116"));
        EXPECT_TRUE(waitForReplies());
        return screen;
    }
    std::size_t articleFetches() const { return sentTo(kGeneralPath, "KVR4116").size(); }
    std::size_t appFetches() const { return sentTo(kAppsPath, "KVR3111").size(); }
    // True once at least count app requests have gone out; callers ASSERT on it, so a missing
    // fetch stops the test.
    bool waitForAppFetches(std::size_t count) {
        return runUntil([&] { return appFetches() >= count; });
    }
    // Segment 0 is the articles' table and segment 1 is the apps'.
    static platform::TableView& table(UserCollectViewController& screen, long long segment) {
        return *screen.tableArray()[static_cast<std::size_t>(segment)];
    }
    // A pull counts as running while either its header or its footer is refreshing.
    static bool pulling(platform::TableView& table) {
        return platform::RefreshHeader::of(table)->isRefreshing() ||
               platform::RefreshFooter::of(table)->isRefreshing();
    }
};

TEST_F(UserCollectTest, AsksForEachSegmentWholeWithTheTokenOrNothing) {
    // Logged out first, then with "t-9": the TOKEN field is sent either way, empty when there is
    // no token.
    for (const std::optional<std::string>& token :
         {std::optional<std::string>(), std::optional<std::string>("t-9")}) {
        SCOPED_TRACE(token.value_or("logged out"));
        ManagerGlobeUntil::sharedManager().setToken(token);
        const std::size_t before = articleFetches();
        auto screen = open();
        EXPECT_EQ(screen->title(), "我的收藏");
        ASSERT_EQ(articleFetches(), before + 1);
        EXPECT_EQ(sentTo(kGeneralPath, "KVR4116").back().form,
                  (std::map<std::string, std::string>{
                      {"ADAPTER", "KVR4116"}, {"SIGNATURE", "sig-1"}, {"TOKEN", token.value_or("")}}));
        const std::size_t appsBefore = appFetches();
        // Tapping the apps segment is what fetches it; open() fetched only the articles.
        ASSERT_TRUE(driver_->tapText("应用")) << driver_->lastError();
        ASSERT_TRUE(waitForAppFetches(appsBefore + 1));
        EXPECT_EQ(sentTo(kAppsPath, "KVR3111").back().form,
                  (std::map<std::string, std::string>{
                      {"ADAPTER", "KVR3111"}, {"SIGNATURE", "sig-1"}, {"TOKEN", token.value_or("")}}));
        // Popped without animation, so the next pass pushes a fresh screen over the root.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(UserCollectTest, AReplyAfterASwitchFillsOnlyItsOwnSegment) {
    auto screen = open();
    ASSERT_EQ(screen->articles().size(), 2u);
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"个人收藏-[UserCollectViewController]"});

    // The articles come back late, after the user has gone over to the apps.
    server_.queueReply(
        kGeneralPath, "KVR4116",
        json(R"({"STATE": 0, "DATAS": [{"ID": "n9", "TITLE": "迟到的文章"}]})").withDelay(0.5));
    // The article fetch starts here and is answered half a second later, after the tap below has
    // switched to the apps.
    screen->requestNewData(0);
    ASSERT_TRUE(driver_->tapText("应用")) << driver_->lastError();
    environment_.advance(1);
    ASSERT_TRUE(runUntil([&] { return articleFetches() == 2 && screen->apps().size() == 3; }));
    ASSERT_TRUE(waitForReplies());
    // The late articles replaced the two in segment 0, leaving one row, while the screen stays on
    // the apps: their rows can be found, and the late article's cannot.
    EXPECT_EQ(screen->currentIndex(), 1);
    ASSERT_EQ(screen->articles().size(), 1u);
    EXPECT_EQ(screen->articles()[0]->tITLE(), "迟到的文章");
    EXPECT_EQ(table(*screen, 0).numberOfRowsInSection(0), 1);
    EXPECT_EQ(table(*screen, 1).numberOfRowsInSection(0), 3);
    EXPECT_NE(driver_->findByText("田间直供"), nullptr) << driver_->dump();
    EXPECT_EQ(driver_->findByText("迟到的文章"), nullptr);

    // A swipe back to the articles fetches them; a tap on the segment shown fetches nothing.
    ASSERT_TRUE(driver_->drag(*screen->tableScrollview(), {200, 0}, {600, 0})) << driver_->lastError();
    environment_.advance(1);
    ASSERT_TRUE(runUntil([&] { return articleFetches() == 3; }));
    ASSERT_TRUE(waitForReplies());
    const std::size_t fetches = articleFetches() + appFetches();
    ASSERT_TRUE(driver_->tapText("资讯"));
    environment_.advance(1);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(articleFetches() + appFetches(), fetches);
}

TEST_F(UserCollectTest, EveryOutcomeOfAPullEndsItAndOnlySuccessChangesTheList) {
    auto screen = open();
    struct Case {
        const char* what;
        std::optional<testsupport::FixtureReply> reply;  // none: the network is off
    };
    // Four pulls, each with a different outcome: a refusal with STATE 7, an array instead of a
    // dictionary, an HTTP 500 page, and no network.
    const Case cases[] = {
        {"refused", json(R"({"STATE": 7, "MSG": "请先登录"})")},
        {"not a dictionary", json("[1]")},
        {"failed", testsupport::FixtureReply(500, "text/html", "")},
        {"nothing sent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply) {
            server_.queueReply(kGeneralPath, "KVR4116", *c.reply);
        } else {
            // The offline case comes last because the network is not brought back. It sends
            // nothing, so the count below is open()'s fetch plus three pulls: 4.
            platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
            environment_.loop().runUntilIdle();
        }
        // Starting the header's refresh stands for a user's pull-down and makes the fetch.
        platform::RefreshHeader::of(table(*screen, 0))->beginRefreshing();
        environment_.loop().runUntilIdle();
        ASSERT_TRUE(runUntil([&] { return !pulling(table(*screen, 0)); }));
        EXPECT_EQ(screen->articles().size(), 2u);
        // Even the refusal, which carries MSG, leaves the HUD empty.
        EXPECT_EQ(hudText(), "");
    }
    EXPECT_EQ(articleFetches(), 4u);
}

TEST_F(UserCollectTest, EachSegmentShowsItsRowsInTheirColoursAndMarks) {
    auto screen = open();
    // An article row as: text | colour | text frame | mark | line | arrow | background.
    const auto articleLook = [](const UserCenterListTableViewCell& cell) {
        const auto& mark = dynamic_cast<const platform::ImageView&>(*cell.iconImgView()->subviews().at(0));
        return cell.contentTextLabel()->text() + " | " + cell.contentTextLabel()->textColor().description() +
               " | " + cell.contentTextLabel()->frame().description() + " | " + mark.imageName() + " " +
               mark.frame().description() + " | " + cell.lineImgView()->imageName() + " | " +
               cell.jiantouImgView()->imageName() + " | " + cell.backgroundColor()->description();
    };
    // Every article row shares this tail; only its text differs from row to row.
    const std::string articleTail =
        " | #333333 | {{60, 12}, {200, 20}} | list_or.png {{5, 8}, {3, 3}} | news_line | jiantou.png | "
        "#f3f3f3";
    std::vector<std::string> articles;
    for (int row = 0; row < table(*screen, 0).numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<UserCenterListTableViewCell>(
            table(*screen, 0).cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        articles.push_back(articleLook(*cell));
        // Article rows are a fixed 44 high.
        EXPECT_EQ(table(*screen, 0).rectForRowAtIndexPath({0, row}).height(), 44);
    }
    EXPECT_EQ(articles,
              (std::vector<std::string>{"仓单质押融资服务上线" + articleTail, "冬季运输提示" + articleTail}));

    // An application row as: name | colour | trade shown.
    ASSERT_TRUE(driver_->tapText("应用"));
    environment_.advance(1);
    ASSERT_TRUE(waitForAppFetches(1));
    ASSERT_TRUE(waitForReplies());
    // Lays out the window after the app rows arrive, before their cells are read.
    window_->layoutIfNeeded();
    struct AppRow {
        std::string name;
        std::string trade;
    };
    // name reads text | colour | font. trade reads title | colour, or "(hidden)" when the button
    // is hidden, as for the two apps without TRADES.
    const std::vector<AppRow> apps = {{"钢易通 | #141414 | system 15", "钢铁 | #666666"},
                                      {"金属行情宝 | #141414 | system 15", "(hidden)"},
                                      {"田间直供 | #141414 | system 15", "(hidden)"}};
    for (std::size_t row = 0; row < apps.size(); ++row) {
        SCOPED_TRACE(row);
        const platform::IndexPath path{0, static_cast<int>(row)};
        // Each row is scrolled into view and laid out before its cell is taken from the table.
        table(*screen, 1).scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::None, false);
        window_->layoutIfNeeded();
        auto cell =
            std::dynamic_pointer_cast<AppTableViewCell>(table(*screen, 1).cellForRowAtIndexPath(path));
        ASSERT_NE(cell, nullptr);
        const platform::Label& name = *cell->titleLabelInCell();
        EXPECT_EQ(name.text() + " | " + name.textColor().description() + " | " + name.font().description(),
                  apps[row].name);
        const platform::Button& trade = *cell->allKingButtonInCell();
        EXPECT_EQ(trade.isHidden()
                      ? "(hidden)"
                      : trade.currentTitle().value_or("") + " | " + trade.currentTitleColor().description(),
                  apps[row].trade);
        // Every app row has a download button titled "下载".
        EXPECT_EQ(cell->downButtonInCell()->currentTitle(), "下载");
    }
}

TEST_F(UserCollectTest, RowsAndTheirButtonsOpenTheirOwnScreens) {
    auto screen = open();
    ASSERT_TRUE(driver_->tapText("冬季运输提示")) << driver_->lastError();
    environment_.advance(1);
    auto article = std::dynamic_pointer_cast<NewDetailViewController>(navigation_->topViewController());
    ASSERT_NE(article, nullptr);
    // The detail screen is given the second article's record.
    EXPECT_EQ(article->homeListData(), screen->articles()[1]);
    // Back again: the segment is fetched anew.
    navigation_->popViewController(false);
    ASSERT_TRUE(runUntil([&] { return articleFetches() == 2; }));

    ASSERT_TRUE(driver_->tapText("应用"));
    environment_.advance(1);
    ASSERT_TRUE(waitForAppFetches(1));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(driver_->tapText("钢易通")) << driver_->lastError();
    environment_.advance(1);
    auto app = std::dynamic_pointer_cast<AppDetailViewController>(navigation_->topViewController());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->appListData(), screen->apps()[0]);
    navigation_->popViewController(false);
    // Coming back from the app detail fetches the apps again: the second app fetch.
    ASSERT_TRUE(waitForAppFetches(2));
    ASSERT_TRUE(waitForReplies());

    // The download button of the third row opens the third app; a row past the list opens nothing.
    table(*screen, 1)
        .scrollToRowAtIndexPath(platform::IndexPath{0, 2}, platform::TableViewScrollPosition::None, false);
    auto third = std::dynamic_pointer_cast<AppTableViewCell>(table(*screen, 1).cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(third, nullptr);
    // App rows vary in height: each is as high as cellHeightOfRecommand says for its record.
    EXPECT_EQ(table(*screen, 1).rectForRowAtIndexPath({0, 2}).height(),
              AppTableViewCell::cellHeightOfRecommand(screen->apps()[2].get()));
    ASSERT_TRUE(driver_->tap(*third->downButtonInCell())) << driver_->lastError();
    environment_.advance(1);
    app = std::dynamic_pointer_cast<AppDetailViewController>(navigation_->topViewController());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->appListData()->aPPNAME(), "田间直供");
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();
    // Index 3 is one past the three apps, rows 0 to 2, so no screen is pushed.
    screen->beatDownloadWithRecommandOrHomeList(3);
    environment_.advance(1);
    EXPECT_EQ(navigation_->topViewController(), screen);

    // The trade button lists the apps of that trade, by "TRADE" and an empty key id.
    ASSERT_TRUE(waitForReplies());
    table(*screen, 1)
        .scrollToRowAtIndexPath(platform::IndexPath{0, 0}, platform::TableViewScrollPosition::None, false);
    auto first = std::dynamic_pointer_cast<AppTableViewCell>(table(*screen, 1).cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(driver_->tap(*first->allKingButtonInCell())) << driver_->lastError();
    environment_.advance(1);
    auto results = std::dynamic_pointer_cast<AppSearchResultViewController>(navigation_->topViewController());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->keyId(), "");
    EXPECT_EQ(results->key(), "TRADE");
    // Both the trade name and the title come from the first app's only trade.
    EXPECT_EQ(results->tradeName(), "钢铁");
    EXPECT_EQ(results->titleName(), "钢铁");
}

}  // namespace
}  // namespace marlevo
