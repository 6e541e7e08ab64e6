// The Apps tab: its requests, its rows and what its banners, entry buttons, rows and row buttons
// open.

#include "src/UI/App/AppViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/App/AppClassificationViewController.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/News/NewDetailViewController.h"
#include "tests/UI/App/CatalogueScreenFixture.h"
#include "tests/support/GeometryExpectations.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestImages.h"

namespace marlevo {
namespace {

// Fixture for the Apps tab; open() builds a new tab and navigation stack on every call, so the
// tests that loop over cases replace tab_ and navigation_ each time and each case starts with only
// the tab on the stack.
class AppViewControllerTest : public testing::CatalogueScreenFixture {
protected:
    // Builds the tab, shows it in a navigation controller and lets settle() answer its first
    // requests before any expectation runs; a failed ASSERT here only leaves this helper, not the
    // calling test.
    void open() {
        tab_ = platform::ViewController::make<AppViewController>();
        navigation_ = show(tab_);
        ASSERT_TRUE(settle());
    }
    // Lists the ids of the tab's row models in order; a row with no id is listed as "?" so it
    // shows up in a failure instead of being skipped.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : tab_->appDataListArr()) {
            ids.push_back(row->iDProperty().value_or("?"));
        }
        return ids;
    }
    // The pull-to-refresh header attached to the tab's table; tests start reloads with it and read
    // isRefreshing to check that a load ended.
    platform::RefreshHeader& header() { return *platform::RefreshHeader::of(*tab_->tableView()); }

    std::shared_ptr<AppViewController> tab_;
    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
};

// The list request goes out on each appearance, but the banner request only on the first load and
// on a pull-down: after opening both counts are 1, coming back makes them 2 and 1, and a pull-down
// makes them 3 and 2.
TEST_F(AppViewControllerTest, ListOnEveryAppearanceBannersOnLoadAndPullDownOnly) {
    // The reply holds 25 apps, more than the COUNT of 20 the request asks for, so the dropped
    // extras can be seen.
    appReply("KVR3105", apps("a", 0, 25));
    open();
    // Form fields as appSent returns them, without the signature; TOKEN is empty because no token
    // has been set yet.
    const std::map<std::string, std::string> list{
        {"ADAPTER", "KVR3105"}, {"TOKEN", ""}, {"START_POS", "0"}, {"COUNT", "20"}, {"TYPE", "0"}};
    const std::map<std::string, std::string> banners{{"ADAPTER", "KVR4111"}, {"TOKEN", ""}, {"TYPE", "2"}};
    EXPECT_EQ(appSent("KVR3105"), (std::vector<std::map<std::string, std::string>>{list}));
    EXPECT_EQ(sent("KVR4111"), (std::vector<std::map<std::string, std::string>>{banners}));
    // The rows the page asked for show; the 5 past them are dropped.
    EXPECT_EQ(tab_->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_TRUE(indicatorDown());
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"应用-[AppViewController]"});
    EXPECT_EQ(tab_->searchBar()->frame().size, platform::Size(290, 29));
    EXPECT_EQ(navigation_->topViewController()->navigationItem().titleView(), tab_->searchBar());

    // Setting a token before coming back shows that each list request reads the current token, not
    // one taken when the tab first loaded.
    ManagerGlobeUntil::sharedManager().setToken("tok");
    comeBack(*navigation_);
    EXPECT_EQ(appSent("KVR3105").size(), 2u);
    EXPECT_EQ(appSent("KVR3105").back().at("TOKEN"), "tok");
    EXPECT_EQ(sent("KVR4111").size(), 1u);

    header().beginRefreshing();
    ASSERT_TRUE(settle());
    EXPECT_EQ(appSent("KVR3105").size(), 3u);
    EXPECT_EQ(sent("KVR4111").size(), 2u);
    EXPECT_FALSE(header().isRefreshing());
}

// After scrolling to the bottom of 20 rows, a reply of only 3 rows must not leave the table
// scrolled past its new, shorter content.
TEST_F(AppViewControllerTest, AShorterReplyWhileScrolledDownStillShowsItsRows) {
    appReply("KVR3105", apps("a", 0, 20));
    open();
    platform::TableView& table = *tab_->tableView();
    // The largest offset the table allows: content height minus visible height.
    table.setContentOffset(platform::Point(0, table.contentSize().height - table.bounds().height()));
    ASSERT_TRUE(settle());
    ASSERT_NE(driver_.findByText("a19"), nullptr);
    // Proves the table really scrolled far down before the short reply arrives, so the check below
    // means something.
    ASSERT_GT(table.contentOffset().y, 1000);

    appReply("KVR3105", apps("b", 0, 3));
    comeBack(*navigation_);
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    // The three rows are shorter than the table: it is back at its top and they show.
    EXPECT_EQ(table.contentOffset().y, std::max(0.0, table.contentSize().height - table.bounds().height()));
    for (const char* name : {"b0", "b1", "b2"}) {
        EXPECT_NE(driver_.findByText(name), nullptr) << name;
    }
}

// Four bad replies in turn: a refused STATE 2, an HTTP 503 with an empty body, a JSON array
// instead of an object, and a success whose DATAS is a string.
TEST_F(AppViewControllerTest, RefusedFailedAndUnreadableRepliesKeepTheRowsAndEndTheLoad) {
    // Queued replies are used in order; this first one is taken by open(), each later one by a
    // single pull-down.
    appQueue("KVR3105", apps("a", 0, 3));
    open();
    const testsupport::FixtureReply replies[] = {
        {200, "text/html", R"({"STATE": 2, "MSG": "请稍后"})"},
        {503, "text/html", ""},
        {200, "text/html", "[1, 2]"},
        {200, "text/html", R"({"STATE": 0, "DATAS": "none"})"},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.body);
        appQueue("KVR3105", reply);
        header().beginRefreshing();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(header().isRefreshing());
        EXPECT_TRUE(indicatorDown());
        // None of these failures puts up a HUD message.
        EXPECT_EQ(HudPresenter::shared().currentHud(), nullptr);
        // The "none" reply is a success, so it clears the rows; the check after the loop covers
        // that case instead.
        if (reply.body.find("none") == std::string::npos) {
            EXPECT_EQ(rowIds(), (std::vector<std::string>{"a0", "a1", "a2"}));
        }
    }
    // A success without items empties the list, as the server says.
    EXPECT_TRUE(rowIds().empty());

    // Nothing sent while the network is down: the pull-down still ends.
    setNetwork(false);
    // With the network down no request is sent, so the idle run alone must be enough for the
    // header to stop refreshing.
    header().beginRefreshing();
    driver_.runUntilIdle();
    EXPECT_FALSE(header().isRefreshing());
    EXPECT_TRUE(indicatorDown());
}

// Banner taps by ACTION_TYPE: "1" or the number 1 opens the app screen; "0", a missing type or a
// non-numeric "abc" opens the article; "2" opens nothing.
TEST_F(AppViewControllerTest, ABannerOpensTheAppScreenTheArticleOrNothingByItsActionType) {
    struct Case {
        const char* ad;
        const char* opens;  // "app", "article" or "" for nothing
    };
    const Case cases[] = {
        {R"({"ACTION_TYPE": "1", "OBJ_ID": "p1", "SRC": "http://127.0.0.1:1/b.png"})", "app"},
        {R"({"ACTION_TYPE": "0", "OBJ_ID": "p1"})", "article"},
        {R"({"OBJ_ID": "p1"})", "article"},
        {R"({"ACTION_TYPE": "abc", "OBJ_ID": "p1"})", "article"},
        {R"({"ACTION_TYPE": 1, "OBJ_ID": "p1"})", "app"},
        {R"({"ACTION_TYPE": "2", "OBJ_ID": "p1"})", ""},
    };
    appReply("KVR3105", apps("a", 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ad);
        // The case's ad is wrapped in a success reply as the only banner item.
        reply("KVR4111", std::string(R"({"STATE": 0, "DATAS": [)") + c.ad + "]}");
        open();
        ASSERT_NE(tab_->bannerView(), nullptr);
        EXPECT_EQ(tab_->bannerView()->frame(), platform::Rect(0, 0, 320, 170));
        ASSERT_TRUE(driver_.tap(*tab_->bannerView())) << driver_.lastError();
        const std::string opens = c.opens;
        if (opens == "app") {
            auto detail = top<AppDetailViewController>(*navigation_);
            ASSERT_NE(detail, nullptr);
            // The app model is built from the ad's OBJ_ID alone, so it carries no name.
            EXPECT_EQ(detail->appListData()->iDProperty(), "p1");
            EXPECT_EQ(detail->appListData()->aPPNAME(), std::nullopt);
        } else if (opens == "article") {
            auto article = top<NewDetailViewController>(*navigation_);
            ASSERT_NE(article, nullptr);
            EXPECT_EQ(article->homeListData()->iDProperty(), "p1");
        } else {
            // A stack of one means the tap pushed nothing.
            EXPECT_EQ(navigation_->viewControllers().size(), 1u);
        }
        // Lets outstanding requests finish before the next case opens a new tab.
        ASSERT_TRUE(settle());
    }
}

// The banner strip and each of its pages must take the table's full 375-point width, not a fixed
// 320.
TEST_F(AppViewControllerTest, OnAWiderScreenTheBannerFillsTheWidthTheTableGivesIt) {
    // A 375-point screen: the table, and the banner strip it holds as its header, are 375 wide.
    platform::AppEnvironment::current().device().screenWidth = 375;
    platform::AppEnvironment::current().device().screenHeight = 667;
    window_->setFrame(platform::Rect(0, 0, 375, 667));
    testsupport::FixtureFileOptions png;
    png.mediaType = "image/png";
    server_.serveBytes("banner.png", testsupport::makePng(640, 340), png);  // mid grey
    const std::string ad =
        R"({"ACTION_TYPE": "1", "OBJ_ID": "p1", "SRC": ")" + server_.url("banner.png") + R"("})";
    reply("KVR4111", R"({"STATE": 0, "DATAS": [)" + ad + "," + ad + "," + ad + "]}");
    appReply("KVR3105", apps("a", 0, 3));
    open();
    // Waits until every page of the carousel is an image view whose image has a URL, i.e. the PNG
    // has been fetched for each one.
    ASSERT_TRUE(driver_.runUntil(
        [&] {
            const auto& pages = tab_->bannerView()->scrollView()->subviews();
            return std::all_of(pages.begin(), pages.end(), [](const auto& page) {
                auto* image = dynamic_cast<platform::ImageView*>(page.get());
                return image != nullptr && image->image() && !image->image()->url().empty();
            });
        },
        20));

    const auto& strip = *tab_->bannerView();
    ASSERT_EQ(tab_->tableView()->frame().width(), 375);
    EXPECT_TRUE(testsupport::RectNear(strip.frame(), platform::Rect(0, 0, 375, 170)));
    const auto& scroll = *strip.scrollView();
    EXPECT_TRUE(testsupport::RectNear(scroll.frame(), platform::Rect(0, 0, 375, 170)));
    // Three ads give five pages side by side, each 375 wide, and the strip starts on the second
    // page at x = 375.
    ASSERT_EQ(scroll.subviews().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(testsupport::RectNear(scroll.subviews()[i]->frame(),
                                          platform::Rect(375.0 * static_cast<double>(i), 0, 375, 170)))
            << i;
    }
    EXPECT_EQ(scroll.contentSize().width, 375 * 5);
    EXPECT_EQ(scroll.contentOffset().x, 375);
    // Advancing the clock 4.5 seconds moves the strip on by exactly one page, to 750.
    driver_.advance(4.5);
    EXPECT_EQ(scroll.contentOffset().x, 750);

    // Drawn: the banner's grey reaches the right edge, with no blank band beside it.
    window_->layoutIfNeeded();
    const auto file = environment_.home() / "apps-375.png";
    ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
    const testsupport::PngPixels pixels(file);
    // The render is 750 pixels wide for the 375-point window.
    ASSERT_EQ(pixels.width(), 750);
    const platform::Rect banner = strip.frameInWindow();
    const testsupport::Rgba grey{128, 128, 128, 255};
    // The strip is checked with a 2-point inset at its top and bottom edges.
    EXPECT_EQ(pixels.countUnlike(platform::Rect(banner.minX(), banner.minY() + 2, 375, 166), grey, 12), 0);
    // This band, from x 320 to 375, is the part a banner sized for a 320-point screen would leave
    // blank.
    EXPECT_EQ(pixels.countUnlike(platform::Rect(320, banner.minY() + 2, 55, 166), grey, 12), 0);
}

// The entry bar is section 0's 58-point header: four 70-wide buttons at x 8, 86, 164 and 242, each
// 78 apart so every gap is 8, and the last ends at 312, leaving 8 at the right of 320.
TEST_F(AppViewControllerTest, TheEntryBarIsPinnedAndOpensTheListsOnTheTappedSegment) {
    appReply("KVR3105", apps("a", 0, 20));
    open();
    const auto bar = tab_->viewForHeaderInSection(*tab_->tableView(), 0);
    EXPECT_EQ(tab_->heightForHeaderInSection(*tab_->tableView(), 0), 58);
    EXPECT_EQ(bar->frame(), platform::Rect(0, 0, 320, 58));
    const char* images[] = {"tuijian.png", "paiming.png", "zuixin.png", "fenlei.png"};
    const double xs[] = {8, 86, 164, 242};
    ASSERT_EQ(bar->subviews().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto* button = dynamic_cast<platform::Button*>(bar->subviews()[static_cast<std::size_t>(i)].get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame(), platform::Rect(xs[i], 8, 70, 46));
        EXPECT_EQ(button->tag(), i);
        EXPECT_EQ(button->currentBackgroundImage()->name(), images[i]);
    }
    // Scrolled down, the bar stays under the navigation bar.
    tab_->tableView()->setContentOffset(platform::Point(0, 600));
    driver_.runUntilIdle();
    ASSERT_TRUE(driver_.tapText("image zuixin.png")) << driver_.lastError() << driver_.dump();
    auto lists = top<AppClassificationViewController>(*navigation_);
    ASSERT_NE(lists, nullptr);
    // The third button, tag 2, opens the lists on segment 2.
    EXPECT_EQ(lists->currentIndex(), 2);
    EXPECT_EQ(lists->areaOrTradeBtnIndex(), 0);
    EXPECT_EQ(lists->appOrsearchOfType(), 0);
}

// A trade label opens results filtered by TRADE, with an empty keyId and the trade name as both
// filter and title.
TEST_F(AppViewControllerTest, RowsTheirButtonsAndTheSearchFieldOpenTheirScreens) {
    appReply("KVR3105", apps("a", 0, 3));
    open();
    ASSERT_TRUE(driver_.tapText("行业a1")) << driver_.lastError() << driver_.dump();
    auto results = top<AppSearchResultViewController>(*navigation_);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->keyId(), "");
    EXPECT_EQ(results->key(), "TRADE");
    EXPECT_EQ(results->tradeName(), "行业a1");
    EXPECT_EQ(results->titleName(), "行业a1");
    navigation_->popToRootViewController(false);
    ASSERT_TRUE(settle());

    // The download button in the third row opens the detail with that row's own model object, and
    // sends no KVR3113 request.
    auto cell = std::dynamic_pointer_cast<AppTableViewCell>(tab_->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver_.tap(*cell->downButtonInCell())) << driver_.lastError();
    auto detail = top<AppDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData(), tab_->appDataListArr()[2]);
    EXPECT_EQ(appSent("KVR3113").size(), 0u);
    navigation_->popToRootViewController(false);
    ASSERT_TRUE(settle());

    // A tap on the row itself also opens the detail, here for "a1".
    tab_->tableView()->tapRow({0, 1});
    driver_.runUntilIdle();
    detail = top<AppDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData()->iDProperty(), "a1");
    navigation_->popToRootViewController(false);
    ASSERT_TRUE(settle());

    // The search field, found by its placeholder, opens search with type 0.
    ASSERT_TRUE(driver_.tapText("搜索应用")) << driver_.lastError();
    auto search = top<AppSearchViewController>(*navigation_);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->currentSearchType(), 0);
}

}  // namespace
}  // namespace marlevo
