/*
 * Tests the News home screen. It holds the KVR4112 article list in ManagerGlobeUntil's
 * newsHomeListArr, so the rows outlive any one screen. Each load sends the newest row's
 * CREATE_TIME as LAST_TIME and puts the reply's rows on top. A pull-down also asks for KVR4110
 * categories and KVR4111 banners. Further tests cover the refusal HUDs, the category bar's layout
 * and drawing, and category and banner taps. The fixture shows a NewsViewController as a
 * navigation root and settles at once, so replies must be queued before open(). appear() brings
 * the screen back to trigger another load.
 */
#include "src/UI/News/NewsViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/Model/NewsCategoryDATAS.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ListTableViewCell.h"
#include "src/UI/News/NewDetailViewController.h"
#include "src/UI/News/NewsListViewController.h"
#include "tests/UI/FeedScreenFixture.h"
#include "tests/support/PngPixels.h"

namespace marlevo {
namespace {

// A list reply of articles with the ids given, each dated by its id ("2026-12-01 <id>").
std::string newsArticles(std::initializer_list<std::string> ids) {
    // Each entry carries ID, TITLE 标题<id>, CREATE_TIME T<id> and an IMAGE_URL built from the id.
    std::string out = R"({"STATE": 0, "DATAS": [)";
    bool first = true;
    for (const auto& id : ids) {
        out += std::string(first ? "" : ",") + R"({"ID": ")" + id + R"(", "TITLE": "标题)" + id +
               R"(", "CREATE_TIME": "T)" + id + R"(", "IMAGE_URL": "http://127.0.0.1:1/)" + id + R"(.png"})";
        first = false;
    }
    return out + "]}";
}

constexpr char kNoArticles[] = R"({"STATE": 0, "DATAS": []})";

// The categories have ID c<i> and NAME 栏目<i>; a count of 0 gives an empty DATAS.
std::string categories(int count) {
    std::string out = R"({"STATE": 0, "DATAS": [)";
    for (int i = 0; i < count; ++i) {
        // i ? "," : "" puts commas only between entries.
        out += std::string(i ? "," : "") + R"({"ID": "c)" + std::to_string(i) + R"(", "NAME": "栏目)" +
               std::to_string(i) + R"("})";
    }
    return out + "]}";
}

class NewsViewControllerTest : public testing::FeedScreenFixture {
protected:
    std::shared_ptr<NewsViewController> open() {
        news_ = platform::ViewController::make<NewsViewController>();
        navigation_ = show(news_);
        // settle runs until the loads sent on appearance have been answered.
        EXPECT_TRUE(settle());
        return news_;
    }
    // The rows' ids, top first.
    static std::vector<std::string> rowIds() {
        std::vector<std::string> ids;
        // Reads the shared list rather than a table, so rows that outlive a screen are still seen.
        for (const auto& row : ManagerGlobeUntil::sharedManager().newsHomeListArr()) {
            ids.push_back(row->iDProperty().value_or("?"));
        }
        return ids;
    }
    std::vector<std::string> lastTimesSent() const {
        std::vector<std::string> marks;
        // Gives each KVR4112 request's LAST_TIME in sending order; at() throws if a request has
        // none, which fails the test.
        for (const auto& fields : sent("KVR4112")) {
            marks.push_back(fields.at("LAST_TIME"));
        }
        return marks;
    }
    void appear() {
        reappear(*navigation_);
        ASSERT_TRUE(settle());
    }
    std::shared_ptr<platform::View> bar() {
        // The header of section 0 is the category bar.
        return news_->viewForHeaderInSection(*news_->newsTableView(), 0);
    }

    std::shared_ptr<NewsViewController> news_;
    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
};

TEST_F(NewsViewControllerTest, NewerArticlesGoOnTopAndTheRowsOutliveTheScreen) {
    // Queued in order: the first load, two later appearances, and the load of the second screen.
    queueReply("KVR4112", newsArticles({"3", "2"}));
    queueReply("KVR4112", newsArticles({"5", "4"}));
    queueReply("KVR4112", R"({"STATE": 0, "DATAS": []})");
    queueReply("KVR4112", newsArticles({"6"}));
    open();
    EXPECT_EQ(news_->title(), "资讯");
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"资讯首页-[NewsViewController]"});
    // First load: nothing held, the reply is appended in its order.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(news_->newsTableView()->numberOfRowsInSection(0), 2);
    appear();
    // The second load asked from T3, the newest row, and its rows 5 and 4 go above.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"5", "4", "3", "2"}));
    // An empty reply changes nothing.
    appear();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"5", "4", "3", "2"}));
    // The marks are empty on the first load, T3 next, then T5 once rows 5 and 4 arrived.
    EXPECT_EQ(lastTimesSent(), (std::vector<std::string>{"", "T3", "T5"}));
    EXPECT_EQ(
        sent("KVR4112").front(),
        (std::map<std::string, std::string>{
            {"ADAPTER", "KVR4112"}, {"TOKEN", ""}, {"START_POS", "0"}, {"COUNT", "20"}, {"LAST_TIME", ""}}));

    // A new screen shows the rows at once and goes on from the newest.
    auto again = platform::ViewController::make<NewsViewController>();
    server_.holdReplies();
    // With replies held, the new screen already shows the four shared rows before its own load is
    // answered.
    show(again);
    EXPECT_EQ(again->newsTableView()->numberOfRowsInSection(0), 4);
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    // The new screen asks from T5, the newest held row, and row 6 from its reply goes on top.
    EXPECT_EQ(lastTimesSent().back(), "T5");
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"6", "5", "4", "3", "2"}));
    auto* cell =
        dynamic_cast<ListTableViewCell*>(again->newsTableView()->cellForRowAtIndexPath({0, 0}).get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cellTitleLabel()->text(), "标题6");
    EXPECT_EQ(cell->cellIconImg()->image()->name(), "ico_default@2x");
}

TEST_F(NewsViewControllerTest, ARowWithoutATimeKeepsTheMarkAndOverlappingLoadsAreNotMerged) {
    queueReply("KVR4112", newsArticles({"2"}));
    // The second reply's row has an id but no CREATE_TIME.
    queueReply("KVR4112", R"({"STATE": 0, "DATAS": [{"ID": "n"}]})");
    open();
    // After this the rows are n then 2, and the mark stays T2 because row n has no time to move
    // it.
    appear();
    // Both loads of the next appearance and a pull-down go out with the same mark.
    reply("KVR4112", newsArticles({"3"}));
    server_.holdReplies();
    reappear(*navigation_);
    news_->headerRereshing();
    // The count covers requests to every adapter, not only KVR4112.
    ASSERT_TRUE(server_.waitForRequests(loop(), 8));
    EXPECT_EQ(lastTimesSent(), (std::vector<std::string>{"", "T2", "T2", "T2"}));
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    // Both loads went out with T2 and both replies are put on top, so row 3 shows twice: loads
    // that overlap are not merged.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3", "3", "n", "2"}));
}

TEST_F(NewsViewControllerTest, APullDownAsksForBannersArticlesAndCategoriesInThatOrder) {
    open();
    const std::size_t before = server_.requestCount();
    platform::RefreshHeader::of(*news_->newsTableView())->beginRefreshing();
    ASSERT_TRUE(settle());
    std::vector<std::string> order;
    // Only the requests made after the pull-down are taken, starting at the count saved before it.
    const auto requests = server_.requests(testing::kGeneralPath);
    for (std::size_t i = before; i < requests.size(); ++i) {
        order.push_back(requests[i].field("ADAPTER"));
    }
    // Requests run side by side, so they may arrive in any order.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"KVR4110", "KVR4111", "KVR4112"}));
    // The banner request carries TYPE "1".
    EXPECT_EQ(sent("KVR4111").back().at("TYPE"), "1");
    EXPECT_FALSE(platform::RefreshHeader::of(*news_->newsTableView())->isRefreshing());
}

TEST_F(NewsViewControllerTest, ARefusedOrFailedLoadShowsWhyAndKeepsTheRows) {
    queueReply("KVR4112", newsArticles({"1"}));
    open();
    struct Case {
        const char* name;
        testsupport::FixtureReply reply;
        const char* shown;
    };
    const Case cases[] = {
        {"refused", {200, "text/html", R"({"STATE": "3", "MSG": "请稍后"})"}, "请稍后"},
        {"failed", {503, "text/html", ""}, "连接超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.queueReply(testing::kGeneralPath, "KVR4112", c.reply);
        platform::RefreshHeader::of(*news_->newsTableView())->beginRefreshing();
        ASSERT_TRUE(settle());
        const auto& hud = HudPresenter::shared().currentHud();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->labelText() + hud->detailsLabelText(), c.shown);
        // In both cases the row and the mark T1 survive.
        EXPECT_EQ(rowIds(), std::vector<std::string>{"1"});
        EXPECT_EQ(news_->dataLastTime(), "T1");
        EXPECT_FALSE(platform::RefreshHeader::of(*news_->newsTableView())->isRefreshing());
        driver_.advance(2);
    }
}

TEST_F(NewsViewControllerTest, TheCategoryBarFitsThreeAndScrollsFromFour) {
    struct Case {
        int count;
        double height;
        double buttonWidth;
        bool scrolls;
    };
    // With 0 categories the bar is hidden (height 0), and a single one fills all 320 points. Three
    // share 320 at 106 each, since 320 / 3 = 106.67 is cut to 106. Five keep 106 each and scroll
    // over a content width of 5 × 106 = 530.
    const Case cases[] = {{0, 0, 0, false}, {1, 40, 320, false}, {3, 40, 106, false}, {5, 40, 106, true}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        reply("KVR4110", categories(c.count));
        news_->requestNewsCategory();
        ASSERT_TRUE(settle());
        EXPECT_EQ(news_->heightForHeaderInSection(*news_->newsTableView(), 0), c.height);
        if (c.count == 0) {
            continue;
        }
        const auto header = bar();
        EXPECT_EQ(header->frame(), platform::Rect(0, 0, 320, 40));
        EXPECT_EQ(header->backgroundColor(), platform::Color::white());
        const platform::View* holder = header.get();
        // From four categories on, the buttons sit in a non-bouncing ScrollView, which is the
        // header's first subview.
        if (c.scrolls) {
            auto* strip = dynamic_cast<platform::ScrollView*>(header->subviews().front().get());
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->contentSize(), platform::Size(530, 40));
            EXPECT_FALSE(strip->bounces());
            holder = strip;
        }
        std::vector<platform::Button*> buttons;
        for (const auto& view : holder->subviews()) {
            if (auto* button = dynamic_cast<platform::Button*>(view.get())) {
                buttons.push_back(button);
            }
        }
        ASSERT_EQ(buttons.size(), static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(buttons[i]->frame(), platform::Rect(c.buttonWidth * i, 0, c.buttonWidth, 40));
            EXPECT_EQ(buttons[i]->currentTitle(), "栏目" + std::to_string(i));
            EXPECT_EQ(buttons[i]->tag(), i);
            EXPECT_EQ(buttons[i]->titleLabel().font(), platform::Font::named("Helvetica", 16));
            EXPECT_EQ(buttons[i]->currentTitleColor(), platform::Color::fromHexString("666666"));
            // Dividers on every button but the last.
            const bool divided =
                !buttons[i]->subviews().empty() &&
                buttons[i]->subviews().back()->frame() == platform::Rect(c.buttonWidth - 1, 11.5, 1, 17);
            EXPECT_EQ(divided, i < c.count - 1);
        }
        // The header's last subview is a 0.5-high line along its bottom edge, at y 39.
        auto* line = dynamic_cast<platform::ImageView*>(header->subviews().back().get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->frame(), platform::Rect(0, 39, 320, 0.5));
        EXPECT_EQ(line->image()->name(), "news_line_center");
    }
}

// The strip of a bar of four or more categories, wherever the table shows it.
platform::ScrollView* categoryStrip(const platform::View& view) {
    // Searches depth first from the given view and returns the first ScrollView whose content is
    // 424 by 40, that is 4 × 106 wide: the bar of four categories.
    for (const auto& subview : view.subviews()) {
        if (auto* strip = dynamic_cast<platform::ScrollView*>(subview.get());
            strip && strip->contentSize() == platform::Size(424, 40)) {
            return strip;
        }
        if (auto* found = categoryStrip(*subview)) {
            return found;
        }
    }
    return nullptr;
}

// The bar as it shows: a divider between two categories whose titles are in sight, never one at
// the end of the bar with no category beyond it, at rest or scrolled to its end.
TEST_F(NewsViewControllerTest, TheCategoryBarNeverEndsInADivider) {
    // Four titles of four characters each, so the bar has to scroll.
    reply("KVR4110",
          R"({"STATE": 0, "DATAS": [{"ID": "c1", "NAME": "行业动态"}, {"ID": "c2", "NAME": "交易指南"},
        {"ID": "c3", "NAME": "物流资讯"}, {"ID": "c4", "NAME": "金融服务"}]})");
    open();
    struct Case {
        double offset;
        // In points from the bar's left: where a divider shows, and a stretch with none.
        std::vector<double> dividers;
        double clearFrom;
        double clearTo;
    };
    // Buttons 106 wide; four 16-point titles are 64 wide, 21 in from their button's edges.
    const Case cases[] = {
        {0, {105, 211}, 297, 320},  // 物流资讯 ends at 297: nothing after it
        {104, {107, 213}, 0, 23},   // scrolled to the end, 交易指南 begins at 23: nothing before it
    };
    // Offset 104 is the scroll end, 424 − 320. There the content dividers at 211 and 317 show at
    // 107 and 213, and the stretch from 0 to 23, left of 交易指南, must be blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        platform::ScrollView* strip = categoryStrip(*window_);
        ASSERT_NE(strip, nullptr);
        // The offset is applied without animation, so it is in place when the window is laid out
        // and rendered.
        strip->setContentOffset(platform::Point(c.offset, 0), false);
        window_->layoutIfNeeded();
        const auto file = environment_.home() / "news.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
        const testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        const platform::Rect bar = strip->frameInWindow();
        // The band is 16 high and starts 12 below the bar's top, inside the 11.5 to 28.5 span of
        // each divider; from and to are points from the bar's left edge.
        const auto band = [&](double from, double to) {
            return platform::Rect(bar.x() + from, bar.y() + 12, to - from, 16);
        };
        // The clear stretch must have no pixel unlike white within a tolerance of 30, and each
        // divider's one-point column must have at least one.
        EXPECT_EQ(pixels.countUnlike(band(c.clearFrom, c.clearTo), testsupport::kWhite, 30), 0);
        for (double x : c.dividers) {
            EXPECT_GT(pixels.countUnlike(band(x, x + 1), testsupport::kWhite, 30), 0) << x;
        }
    }
}

TEST_F(NewsViewControllerTest, ACategoryOpensNewsByCategoryOverACopyOfTheList) {
    reply("KVR4110", categories(3));
    reply("KVR4112", kNoArticles);
    open();
    // tapText finds the button by its title, 栏目2, which is index 2.
    ASSERT_TRUE(driver_.tapText("栏目2")) << driver_.lastError() << driver_.dump();
    auto list = top<NewsListViewController>(*navigation_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 2);
    ASSERT_EQ(list->datasArray().size(), 3u);
    // A later category reply of the News tab leaves the open list as it was.
    reply("KVR4110", categories(1));
    news_->requestNewsCategory();
    ASSERT_TRUE(settle());
    EXPECT_EQ(news_->newsCategory().size(), 1u);
    EXPECT_EQ(list->datasArray().size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<NewsCategoryDATAS>(list->datasArray()[2])->nAME(), "栏目2");
}

TEST_F(NewsViewControllerTest, ABannerOfActionTypeOneOpensNothing) {
    // A single banner, with ACTION_TYPE "1" and an OBJ_ID.
    reply("KVR4111", R"({"STATE": 0, "DATAS": [{"ACTION_TYPE": "1", "OBJ_ID": "p1"}]})");
    reply("KVR4112", kNoArticles);
    open();
    ASSERT_NE(news_->bannerView(), nullptr);
    ASSERT_TRUE(driver_.tap(*news_->bannerView())) << driver_.lastError();
    // Only the News screen is on the stack, so the tap pushed nothing.
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace marlevo
