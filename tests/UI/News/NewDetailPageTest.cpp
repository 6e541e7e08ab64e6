// The article screen's frame: the page address, the loads under the indicator, the pages and the
// tool bar's toggle, the life cycle with its read mark.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/News/NewsDetailToolsView.h"
#include "tests/UI/News/NewDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;
using testsupport::FixtureReply;

// The id is chosen so that '&', ' ' and '/' each need percent encoding; the expected target shows
// them as %26, %20 and %2F, while the request form below gets the id unchanged.
TEST_F(NewDetailTest, LoadsThePageOfTheIdPercentEncodedAtEveryAppearance) {
    auto screen = open(record(Value::dictionary({{"ID", "a&b c/d"}})));
    ASSERT_TRUE(waitForPage(*screen));

    auto pages = server_.requests("article_view");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].method, "GET");
    EXPECT_EQ(pages[0].target, "/article_view?id=a%26b%20c%2Fd");
    // The operations carry the id as it is.
    EXPECT_EQ(sent("KVR4117").at(0).field("ID"), "a&b c/d");
    // The TOKEN field is present in the KVR4117 form even when it holds nothing.
    EXPECT_EQ(sent("KVR4117").at(0).field("TOKEN"), "");
    EXPECT_EQ(screen->detailContentWebView()->title(), "文章标题");

    // Coming back loads everything again: the page, KVR4117, KVR4113 and KVR4107 each go out a
    // second time, so loading must stay on the appearance path for these counts of two to hold.
    leaveAndComeBack(*screen);
    ASSERT_TRUE(runUntil([&] { return server_.requests("article_view").size() == 2; }));
    EXPECT_TRUE(waitForSent("KVR4117", 2));
    EXPECT_TRUE(waitForSent("KVR4113", 2));
    EXPECT_TRUE(waitForSent("KVR4107", 2));
}

// A record's TYPE names the title at once; a record without one shows 行情评论 until the KVR4117
// reply's TYPE replaces it.
TEST_F(NewDetailTest, TitleIsTheSectionOrTheDefaultUntilTheStateNamesOne) {
    auto fromList = open(record(Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}})));
    EXPECT_EQ(fromList->title(), "行业动态");

    server_.reply(kGeneralPath, "KVR4117",
                  testsupport::ClientFixture::json(R"({"STATE":0,"TYPE":"物流资讯"})"));
    // Holding the replies makes the default title observable; without the hold the state reply
    // could land before the check.
    server_.holdReplies();
    auto fromBanner = open(record(Value::dictionary({{"ID", "n2"}})), false);
    EXPECT_EQ(fromBanner->title(), "行情评论");
    server_.releaseReplies();
    ASSERT_TRUE(runUntil([&] { return fromBanner->title() == "物流资讯"; }));
    // The section from the state reply never enters the record.
    EXPECT_FALSE(fromBanner->homeListData()->tYPE().has_value());
}

// With no ID the server gets no request at all, not the page and no operation, even when the
// screen is left, and leaving adds nothing to the read list.
TEST_F(NewDetailTest, AnArticleWithoutAnIdLoadsNothingSendsNothingAndIsNotMarkedRead) {
    auto screen = open(record(Value::dictionary({{"TITLE", "无编号"}})));
    environment_.loop().runUntilIdle();
    // Leaving runs the disappearance path, where the read mark is made for an article that has an
    // ID.
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(ManagerGlobeUntil::sharedManager().newsReadList().empty());
}

// The page embeds two frames that finish after 0.5 s and 1.0 s, so the load count climbs to three
// and falls one step at a time; the page stays at alpha 0 under the spinning indicator until the
// count reaches zero.
TEST_F(NewDetailTest, PageStaysTransparentUnderTheIndicatorUntilItsLastFrameEndsThenFadesIn) {
    server_.reply(
        "article_view",
        FixtureReply(
            200, "text/html",
            page("带框架", "<p>正文</p><iframe src=\"/frame1\"></iframe><iframe src=\"/frame2\"></iframe>")));
    server_.reply("frame1", FixtureReply(200, "text/html", "<p>框架一</p>").withDelay(0.5));
    server_.reply("frame2", FixtureReply(200, "text/html", "<p>框架二</p>").withDelay(1.0));
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})), false);

    // Three loads at once: the main document and both iframes.
    ASSERT_TRUE(runUntil([&] { return screen->webLoadCount() == 3; })) << screen->webLoadCount();
    EXPECT_EQ(screen->detailContentWebView()->alpha(), 0);
    EXPECT_TRUE(screen->activity()->isAnimating());
    // After the first frame ends, one load is done and two remain; the page must still be hidden.
    ASSERT_TRUE(runUntil([&] { return screen->webLoadCount() == 2; }));
    EXPECT_EQ(screen->detailContentWebView()->alpha(), 0);
    EXPECT_TRUE(screen->activity()->isAnimating());

    // Only at a count of zero does the indicator stop and the page fade to alpha 1, animated over
    // 0.4 seconds.
    ASSERT_TRUE(waitForPage(*screen));
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_EQ(screen->detailContentWebView()->alpha(), 1);
    const auto fade = platform::Animation::lastAnimation(*screen->detailContentWebView(),
                                                         platform::AnimatedProperty::Alpha);
    ASSERT_TRUE(fade.has_value());
    EXPECT_TRUE(fade->animated);
    EXPECT_DOUBLE_EQ(fade->duration, 0.4);
    const auto& paragraphs = screen->detailContentWebView()->paragraphs();
    // The body paragraph first, then the two frames in document order, shows that the frames were
    // rendered into the page.
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"正文", "框架一", "框架二"}));
}

// The first load is held for a second while the second visit starts one that finishes first; the
// count must end at zero, not at one left by the abandoned load, or the indicator would keep
// spinning and the page stay hidden.
TEST_F(NewDetailTest, ASupersededLoadLeavesNoCountBehindAndThePageShows) {
    server_.reply("article_view", FixtureReply(200, "text/html", page("慢")).withDelay(1.0));
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})), false);
    // The load is counted at once, before any reply arrives.
    ASSERT_EQ(screen->webLoadCount(), 1);

    server_.reply("article_view", FixtureReply(200, "text/html", page("快")));
    leaveAndComeBack(*screen);
    ASSERT_TRUE(runUntil([&] { return server_.requests("article_view").size() == 2; }));
    ASSERT_TRUE(waitForPage(*screen));
    // The first page's late reply changes nothing.
    ASSERT_TRUE(runUntil([&] { return server_.inFlight() == 0; }));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(screen->webLoadCount(), 0);
    // The title is still 快, so the late 慢 page did not replace the newer one.
    EXPECT_EQ(screen->detailContentWebView()->title(), "快");
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_EQ(screen->detailContentWebView()->alpha(), 1);
}

// The toggle shows the KVR4113 comment count (5) on page 0 and 原文 on page 1; page 1 sits at
// content offset x = 320.
TEST_F(NewDetailTest, TheToggleAndTheSwipesSwitchPagesAndTheSwipeBackOnlyFromTheArticle) {
    server_.reply(kGeneralPath, "KVR4113", json(R"({"STATE":0,"COMMENT_COUNT":"5"})"));
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    auto& toggle = *screen->detailToolsView()->toolsButton();
    EXPECT_EQ(toggle.currentTitle(), "5");
    // Back swiping is allowed while page 0 shows and refused on page 1.
    EXPECT_TRUE(navigation_->canSwipeBack());

    // advance(1) lets the paging scroll finish before the page and title are read.
    ASSERT_TRUE(driver_->tap(toggle)) << driver_->lastError();
    environment_.advance(1);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(toggle.currentTitle(), "原文");
    EXPECT_EQ(screen->detailInfoScrollView()->contentOffset().x, 320);
    EXPECT_FALSE(navigation_->canSwipeBack());

    ASSERT_TRUE(driver_->tap(toggle));
    environment_.advance(1);
    EXPECT_EQ(screen->currentPage(), 0);
    EXPECT_EQ(toggle.currentTitle(), "5");

    // A drag from x = -200 to -600 moves leftward and pages forward; the opposite drag pages back.
    ASSERT_TRUE(driver_->drag(*screen->detailInfoScrollView(), {-200, 0}, {-600, 0}));
    environment_.advance(2);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(toggle.currentTitle(), "原文");
    ASSERT_TRUE(driver_->drag(*screen->detailInfoScrollView(), {200, 0}, {600, 0}));
    environment_.advance(2);
    EXPECT_EQ(screen->currentPage(), 0);
    EXPECT_EQ(toggle.currentTitle(), "5");

    // A rightward drag on the article page goes back.
    ASSERT_TRUE(driver_->drag(*screen->detailInfoScrollView(), {200, 0}, {600, 0}));
    environment_.advance(2);
    // Going back leaves the first controller of the stack on top.
    EXPECT_EQ(navigation_->topViewController().get(), navigation_->viewControllers().front().get());
}

// The page view opens on appearance and closes on leaving, so after the final pop no open page
// view is left, and the read list holds n7 once, stored under NEWS_READ_LISTKEY as an array of
// ids.
TEST_F(NewDetailTest, LeavingSavesTheListsAndMarksTheArticleReadOnce) {
    platform::Analytics::shared().clearEvents();
    auto screen = open(record(Value::dictionary({{"ID", "n7"}})));
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              (std::vector<std::string>{"资讯详情-[NewDetailViewController]"}));
    // The screen is left twice here, once in this round trip and once by the pop, yet n7 must
    // appear only once.
    leaveAndComeBack(*screen);
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();

    EXPECT_EQ(ManagerGlobeUntil::sharedManager().newsReadList(), (std::vector<std::string>{"n7"}));
    const Value& stored = platform::UserDefaults::standard().objectForKey("NEWS_READ_LISTKEY");
    ASSERT_TRUE(stored.isArray());
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.at(0).stringValue(), "n7");
    EXPECT_TRUE(platform::Analytics::shared().openPageViews().empty());
}

}  // namespace
}  // namespace marlevo
