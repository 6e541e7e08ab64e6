#include "src/UI/Base/CommSegListController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "tests/support/GeometryExpectations.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Point;
using platform::Rect;
using testsupport::RectNear;

constexpr double W = 320;
// The paged area: the 568-point view less the bar (40) and the navigation bar (64).
constexpr double kPagedHeight = 464;

// A segmented screen built as the subclass contract says, recording what the base does.
class SegScreen : public CommSegListController {
public:
    explicit SegScreen(std::vector<std::string> titles) : titles_(std::move(titles)) {}

    struct Request {
        long long value;
        long long currentIndex;
    };
    // One record per move of the paged area, taken after the base has followed it.
    struct Move {
        double page;
        double slider;
        double strip;
    };

    void requestNews(long long value) override { requests.push_back({value, currentIndex()}); }

    void scrollViewDidScroll(platform::ScrollView& scrollView) override {
        CommSegListController::scrollViewDidScroll(scrollView);
        if (&scrollView == tableScrollview().get()) {
            moves.push_back({scrollView.contentOffset().x / W, segmentView()->sliderLine()->frame().minX(),
                             segmentView()->buttonScrollview()->contentOffset().x});
        }
    }

    void headerRereshing() override {
        ++pulls;
        if (!holdRefreshing) {
            CommSegListController::headerRereshing();
        }
    }
    void footerRereshing() override {
        ++pulls;
        if (!holdRefreshing) {
            CommSegListController::footerRereshing();
        }
    }

    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  platform::IndexPath path) override {
        return rowHeight ? rowHeight : CommSegListController::heightForRowAtIndexPath(table, path);
    }

    std::vector<Request> requests;
    std::vector<Move> moves;
    int pulls = 0;
    bool holdRefreshing = false;
    std::optional<double> rowHeight;

protected:
    void viewDidLoad() override {
        CommSegListController::viewDidLoad();
        buttonTitleArray() = titles_;
        const auto& bar = segmentView();
        bar->setCurrentIndex(currentIndex());
        bar->setButtonTitleArray(titles_);
        bar->greatButton(titles_);
        view()->addSubview(bar);
        greatTableView(titles_);
        view()->addSubview(tableScrollview());
    }

private:
    std::vector<std::string> titles_;
};

std::vector<std::string> titles(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back("栏目" + std::to_string(i));
    }
    return out;
}

class CommSegListControllerTest : public testsupport::EnvironmentTest {
protected:
    CommSegListControllerTest() {
        platform::Application::shared().setDelegate(appDelegate);
        appDelegate->setFilterView(tabBar);
        tabBar->attachToContainerView();
        window->makeKeyAndVisible();
    }

    // The screen, opened on a start segment and shown in the window as a pushed screen is.
    std::shared_ptr<SegScreen> open(int count, long long start = 0) {
        auto screen = platform::ViewController::make<SegScreen>(titles(count));
        screen->setCurrentIndex(start);
        window->setRootViewController(platform::NavigationController::withRoot(screen));
        driver.runUntilIdle();
        return screen;
    }

    static std::vector<bool> selection(SegScreen& screen) {
        std::vector<bool> selected;
        for (const auto& button : screen.segmentView()->buttonArray()) {
            selected.push_back(button->isSelected());
        }
        return selected;
    }

    static Rect slider(SegScreen& screen) { return screen.segmentView()->sliderLine()->frame(); }
    static double pagesOffset(SegScreen& screen) { return screen.tableScrollview()->contentOffset().x; }
    static double stripOffset(SegScreen& screen) {
        return screen.segmentView()->buttonScrollview()->contentOffset().x;
    }

    // A finger drag over the paged area by that many pages (negative: towards later pages).
    void dragPages(SegScreen& screen, double pages, double velocity = 0, int steps = 5) {
        ASSERT_TRUE(driver.drag(*screen.tableScrollview(), Point(pages * W, 0), Point(velocity, 0), steps))
            << driver.lastError();
        driver.advance(1);
    }

    std::shared_ptr<platform::Window> window = platform::View::make<platform::Window>(Rect(0, 0, W, 568));
    std::shared_ptr<AppDelegate> appDelegate = std::make_shared<AppDelegate>();
    std::shared_ptr<BottomTabBarView> tabBar = platform::View::make<BottomTabBarView>(
        std::vector<std::string>{"首页", "资讯", "应用", "我的"}, window);
    testsupport::ScreenDriver driver{window};
};

TEST_F(CommSegListControllerTest, OpensOnTheStartSegmentWithOneTablePerTitle) {
    auto screen = open(3, 2);
    const auto& pages = screen->tableScrollview();
    EXPECT_EQ(screen->segmentView()->frame(), Rect(0, 0, W, 40));
    EXPECT_EQ(pages->frame(), Rect(0, 40, W, kPagedHeight));
    EXPECT_TRUE(pages->isPagingEnabled());
    EXPECT_FALSE(pages->bounces());
    EXPECT_FALSE(pages->showsHorizontalScrollIndicator());
    EXPECT_EQ(pages->backgroundColor(), std::optional(colorWithHexString("f3f3f3")));
    EXPECT_EQ(pages->contentSize(), platform::Size(3 * W, kPagedHeight));
    // The strip reports to the screen, which ignores it.
    EXPECT_EQ(screen->segmentView()->buttonScrollview()->delegate().lock().get(),
              static_cast<platform::ScrollViewDelegate*>(screen.get()));

    // Page 2 at once, its title selected and the slider under it.
    EXPECT_EQ(pagesOffset(*screen), 2 * W);
    EXPECT_EQ(selection(*screen), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(RectNear(slider(*screen), Rect(2 * W / 3, 38, W / 3, 2)));

    ASSERT_EQ(screen->tableArray().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& table = *screen->tableArray()[static_cast<std::size_t>(i)];
        EXPECT_EQ(table.frame(), Rect(W * i, 0, W, kPagedHeight));
        EXPECT_EQ(table.tag(), i);
        EXPECT_EQ(table.superview(), pages.get());
        EXPECT_EQ(table.separatorStyle(), platform::TableViewCellSeparatorStyle::None);
        EXPECT_FALSE(table.showsVerticalScrollIndicator());
        EXPECT_NE(platform::RefreshHeader::of(table), nullptr);
        EXPECT_NE(platform::RefreshFooter::of(table), nullptr);
    }
    EXPECT_TRUE(screen->requests.empty());
}

TEST_F(CommSegListControllerTest, HidesTheTabBarAndShowsThreeButtonsUnlessToldOtherwise) {
    auto screen = open(5);
    EXPECT_EQ(screen->currentShowButton(), 3);
    EXPECT_EQ(tabBar->frame().minY(), 568 + 52);
    const auto slide = platform::Animation::lastAnimation(*tabBar, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_TRUE(slide->animated);

    // A subclass's own count stays.
    auto fixed = platform::ViewController::make<SegScreen>(titles(4));
    fixed->setCurrentShowButton(4);
    window->setRootViewController(fixed);
    driver.runUntilIdle();
    EXPECT_EQ(fixed->currentShowButton(), 4);

    // Without a tab bar, or without the app's delegate, the screen still appears.
    appDelegate->setFilterView(nullptr);
    auto withoutBar = open(2);
    platform::Application::shared().setDelegate(std::make_shared<platform::ApplicationDelegate>());
    auto withoutDelegate = open(2);
    EXPECT_EQ(withoutDelegate->currentShowButton(), 3);
}

TEST_F(CommSegListControllerTest, PagedHeightLeavesRoomForTheOlderNavigationBar) {
    platform::AppEnvironment::current().device().systemVersion = "6.1";
    auto screen = open(2);
    // The 548-point view (below the status bar) less the bar and a 44-point navigation bar.
    EXPECT_EQ(screen->tableScrollview()->frame(), Rect(0, 40, W, 548 - 40 - 44));
}

TEST_F(CommSegListControllerTest, SwipeMovesTheSliderWithThePagesAndSettlesOnTheNewSegment) {
    auto screen = open(3);
    dragPages(*screen, -0.6, -300);

    ASSERT_GE(screen->moves.size(), 5u);
    for (const auto& move : screen->moves) {
        EXPECT_NEAR(move.slider, move.page * W / 3, 1e-9);
    }
    EXPECT_EQ(pagesOffset(*screen), W);
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_EQ(screen->segmentView()->currentIndex(), 1);
    EXPECT_EQ(selection(*screen), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(RectNear(slider(*screen), Rect(W / 3, 38, W / 3, 2)));
    ASSERT_EQ(screen->requests.size(), 1u);
    EXPECT_EQ(screen->requests[0].value, 0);
    EXPECT_EQ(screen->requests[0].currentIndex, 1);

    // A swipe that comes back to the same page settles too, and asks again.
    dragPages(*screen, -0.3);
    EXPECT_EQ(pagesOffset(*screen), W);
    EXPECT_EQ(screen->currentIndex(), 1);
    ASSERT_EQ(screen->requests.size(), 2u);
    EXPECT_EQ(screen->requests[1].currentIndex, 1);
}

TEST_F(CommSegListControllerTest, TapOnATitleScrollsThePagesAndAsksOnce) {
    auto screen = open(3);
    auto* title = driver.expectByText("栏目2");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(driver.tap(*title)) << driver.lastError();

    // At once: the segment changes and the hook runs, already seeing it.
    EXPECT_EQ(screen->currentIndex(), 2);
    ASSERT_EQ(screen->requests.size(), 1u);
    EXPECT_EQ(screen->requests[0].currentIndex, 2);
    EXPECT_TRUE(screen->tableScrollview()->isAnimatingScroll());

    // The pages scroll there, the slider following them; the animation's end asks nothing more.
    driver.advance(1);
    EXPECT_EQ(pagesOffset(*screen), 2 * W);
    EXPECT_GE(screen->moves.size(), 10u);
    for (const auto& move : screen->moves) {
        EXPECT_NEAR(move.slider, move.page * W / 3, 1e-9);
    }
    EXPECT_TRUE(RectNear(slider(*screen), Rect(2 * W / 3, 38, W / 3, 2)));
    EXPECT_EQ(screen->requests.size(), 1u);
    EXPECT_EQ(selection(*screen), (std::vector<bool>{false, false, true}));

    // The selected title again: nothing moves, nothing is asked.
    ASSERT_TRUE(driver.tap(*title));
    driver.advance(1);
    EXPECT_EQ(screen->requests.size(), 1u);
    EXPECT_EQ(pagesOffset(*screen), 2 * W);
}

TEST_F(CommSegListControllerTest, StripKeepsTheSelectedTitleInViewAcrossFivePages) {
    auto screen = open(5);
    const double step = W / 3;

    // Out to the last page in quarter pages, then back.
    ASSERT_TRUE(driver.drag(*screen->tableScrollview(), Point(-4 * W, 0), Point(), 16));
    ASSERT_TRUE(driver.drag(*screen->tableScrollview(), Point(4 * W, 0), Point(), 16));
    // The last move reached page 0 with the strip already at 0: go a little way out again.
    ASSERT_TRUE(driver.drag(*screen->tableScrollview(), Point(-W / 2, 0), Point(), 2));

    const std::vector<double> expected = {
        // Out: still up to page 2, then (page - 1) steps, then held at 2 steps.
        0, 0, 0, 0, 0, 0, 0, 0, 1.25 * step, 1.5 * step, 1.75 * step, 2 * step, 2 * step, 2 * step, 2 * step,
        2 * step,
        // Back: held beyond page 3, following between 3 and 2, then kept (1.25 steps) down to page 1,
        // and below page 1 following page x step down to 0.
        2 * step, 2 * step, 2 * step, 2 * step, 1.75 * step, 1.5 * step, 1.25 * step, 1.25 * step,
        1.25 * step, 1.25 * step, 1.25 * step, 1.25 * step, 0.75 * step, 0.5 * step, 0.25 * step, 0,
        // Out again from 0: the strip stays.
        0, 0};
    ASSERT_EQ(screen->moves.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i << " at page " << screen->moves[i].page);
        EXPECT_NEAR(screen->moves[i].strip, expected[i], 1e-9);
        EXPECT_NEAR(screen->moves[i].slider, screen->moves[i].page * step, 1e-9);
    }
}

TEST_F(CommSegListControllerTest, ScrollingATableOrTheStripLeavesTheSegmentAlone) {
    auto screen = open(5, 1);
    screen->rowHeight = 58;
    // Eight rows of 58 points fill the table's 464 points exactly.
    screen->newsListArray().assign(8, std::any());
    auto& table = *screen->tableArray()[1];
    table.reloadData();
    ASSERT_EQ(table.contentSize().height, table.frame().height());
    const Rect before = slider(*screen);

    table.drag(Point(0, -30), Point(0, -200));
    screen->segmentView()->buttonScrollview()->drag(Point(-60, 0), Point(-200, 0));
    driver.advance(1);

    EXPECT_EQ(slider(*screen), before);
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_EQ(selection(*screen), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_TRUE(screen->requests.empty());
}

TEST_F(CommSegListControllerTest, RefreshOfTheBaseEndsAtOnce) {
    auto screen = open(3, 1);
    auto& table = *screen->tableArray()[1];

    // A finger pulls the table down past its header, and up past its footer.
    table.drag(Point(0, 120));
    EXPECT_EQ(screen->pulls, 1);
    EXPECT_FALSE(platform::RefreshHeader::of(table)->isRefreshing());
    platform::RefreshFooter::of(table)->beginRefreshing();
    EXPECT_EQ(screen->pulls, 2);
    EXPECT_FALSE(platform::RefreshFooter::of(table)->isRefreshing());
}

TEST_F(CommSegListControllerTest, RefreshEndingReachesTheCurrentTableOrEveryTable) {
    auto screen = open(3, 1);
    screen->holdRefreshing = true;
    for (const auto& table : screen->tableArray()) {
        platform::RefreshHeader::of(*table)->beginRefreshing();
        platform::RefreshFooter::of(*table)->beginRefreshing();
    }
    auto refreshing = [&] {
        std::vector<bool> states;
        for (const auto& table : screen->tableArray()) {
            states.push_back(platform::RefreshHeader::of(*table)->isRefreshing() ||
                             platform::RefreshFooter::of(*table)->isRefreshing());
        }
        return states;
    };

    screen->CommSegListController::headerRereshing();
    EXPECT_EQ(refreshing(), (std::vector<bool>{true, false, true}));
    screen->refreshingEnd();
    EXPECT_EQ(refreshing(), (std::vector<bool>{false, false, false}));
}

TEST_F(CommSegListControllerTest, TableAnswersOfTheBaseShowNothing) {
    auto screen = open(2);
    auto& table = *screen->tableArray()[0];
    screen->newsListArray().assign(3, std::any());
    table.reloadData();
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(table.contentSize().height, 0);
    auto cell = screen->cellForRowAtIndexPath(table, platform::IndexPath{0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "NewsDetailTableViewCell");
    table.tapRow(platform::IndexPath{0, 2});
    EXPECT_EQ(table.contentOffset(), Point(0, 0));
}

TEST_F(CommSegListControllerTest, NoTitlesMoveNothingAndAskNothing) {
    auto screen = open(0, 3);
    EXPECT_EQ(screen->currentIndex(), 0);
    EXPECT_TRUE(screen->tableArray().empty());
    const auto& pages = screen->tableScrollview();
    EXPECT_EQ(pages->contentSize(), platform::Size(0, kPagedHeight));

    pages->setContentOffset(Point(150, 0));
    screen->scrollViewDidEndDecelerating(*pages);
    screen->segmentButChangWithIndex(0);
    screen->headerRereshing();
    screen->footerRereshing();
    screen->refreshingEnd();

    const Rect line = slider(*screen);
    EXPECT_TRUE(std::isfinite(line.minX()) && std::isfinite(line.width()));
    EXPECT_EQ(stripOffset(*screen), 0);
    EXPECT_TRUE(screen->requests.empty());
}

TEST_F(CommSegListControllerTest, OutOfRangeIndicesAreBroughtIntoRangeOrIgnored) {
    // A start beyond the titles opens on the last one; one below opens on the first.
    auto screen = open(3, 7);
    EXPECT_EQ(screen->currentIndex(), 2);
    EXPECT_EQ(pagesOffset(*screen), 2 * W);
    EXPECT_EQ(selection(*screen), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(RectNear(slider(*screen), Rect(2 * W / 3, 38, W / 3, 2)));
    EXPECT_EQ(open(3, -4)->currentIndex(), 0);

    // Segments no table has are ignored, by the bar and by the screen.
    screen->segmentView()->changeVerticalButton(3);
    screen->segmentButChangWithIndex(5);
    screen->segmentButChangWithIndex(-1);
    screen->setCurrentIndex(9);
    screen->headerRereshing();
    screen->footerRereshing();
    screen->setCurrentIndex(2);
    driver.advance(1);
    EXPECT_EQ(screen->currentIndex(), 2);
    EXPECT_EQ(pagesOffset(*screen), 2 * W);
    EXPECT_TRUE(screen->requests.empty());
}

TEST_F(CommSegListControllerTest, BeforeTheScreenAppearsThereAreNoVisibleButtonsToDivideBy) {
    // Built but not yet shown: currentShowButton is still 0.
    auto screen = platform::ViewController::make<SegScreen>(titles(3));
    // Asking for the paged area first loads the view, which builds the screen.
    const auto& pages = screen->tableScrollview();
    ASSERT_EQ(screen->tableArray().size(), 3u);
    EXPECT_EQ(screen->tableArray()[0]->superview(), pages.get());
    ASSERT_EQ(screen->currentShowButton(), 0);
    pages->setContentOffset(Point(200, 0));
    const Rect line = slider(*screen);
    EXPECT_TRUE(std::isfinite(line.minX()));
    EXPECT_EQ(line.minX(), 0);
    EXPECT_EQ(stripOffset(*screen), 0);
}

}  // namespace
}  // namespace marlevo
