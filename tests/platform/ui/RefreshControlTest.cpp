/*
 * Exercises the pull-to-refresh header and the load-more footer on a scroll view. The covered
 * behaviour is drag thresholds, state changes, the extra inset and resting offset while
 * refreshing, starting and ending by call, hidden footers, actions that end at once, and weakly
 * held targets. The fixture attaches both controls to a 320 by 440 view holding 1000 points of
 * content, with a recorder as delegate. A last test repeats the round trip on a short table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ScrollEventRecorder.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::ScrollEventRecorder;

namespace {

// Every threshold, inset and resting offset below is derived from the control's height.
constexpr double kH = RefreshControl::kHeight;

class RefreshControlTest : public testsupport::EnvironmentTest {
protected:
    void SetUp() override {
        // Content 1000 tall in a 440 view gives a largest offset of 560, which the footer tests
        // use as the end of the content.
        view = View::make<ScrollView>(Rect(0, 0, 320, 440));
        view->setContentSize(Size{320, 1000});
        view->setDelegate(recorder);
        header = RefreshHeader::attach(*view, [this] { ++headerActions; });
        footer = RefreshFooter::attach(*view, [this] { ++footerActions; });
    }

    std::shared_ptr<ScrollView> view;
    std::shared_ptr<RefreshHeader> header;
    std::shared_ptr<RefreshFooter> footer;
    // Being a member initializer, this runs before SetUp, so the recorder exists when it is passed
    // to setDelegate.
    std::shared_ptr<ScrollEventRecorder> recorder = std::make_shared<ScrollEventRecorder>();
    int headerActions = 0;
    int footerActions = 0;
};

// Member-function target for the weak binding test; it has no link to the fixture.
class Screen {
public:
    int refreshes = 0;
    void headerRefreshing() { ++refreshes; }
};

}  // namespace

TEST_F(RefreshControlTest, PullingTheHeaderPastItsHeightAndReleasingRefreshes) {
    // The header sits just above the content, full width, outside the scrollable area until
    // refreshing.
    EXPECT_EQ(header->frame(), Rect(0, -kH, 320, kH));
    view->beginDragging();
    // A pull of exactly kH stays Idle, so only a distance strictly past the height arms the
    // header.
    view->dragMove(Point{0, kH});  // exactly its height: not yet
    EXPECT_EQ(header->state(), RefreshState::Idle);
    view->dragMove(Point{0, kH + 10});
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    // Pulling back under the height disarms it again before release.
    view->dragMove(Point{0, 20});  // back again
    EXPECT_EQ(header->state(), RefreshState::Idle);
    view->dragMove(Point{0, 90});
    EXPECT_EQ(headerActions, 0);
    // Only the release starts refreshing, and the action runs during endDragging itself, before
    // the call returns.
    view->endDragging(Point{});
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(headerActions, 1);
    // The top inset grows by kH, so the view can rest at -kH with the header in sight.
    EXPECT_EQ(view->contentInset().top, kH);
    EXPECT_EQ(recorder->withoutScrolls()[1], "willEndDragging 0,-54");  // rests with the header shown
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, -kH}));

    // Pulling again while refreshing starts nothing more.
    view->drag(Point{0, 100});
    environment_.advance(1);
    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(view->contentOffset(), (Point{0, -kH}));

    // Cleared so that only the scroll caused by ending is counted.
    recorder->events.clear();
    header->endRefreshing();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(view->contentInset().top, 0);
    // Ending drops the inset and moves the offset back to 0,0 in a single scroll event, without
    // waiting on the clock.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"scroll 0,0"}));
    header->endRefreshing();  // not refreshing: nothing
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(footerActions, 0);
}

TEST_F(RefreshControlTest, ReleasedShortOfTheHeightTheHeaderStaysIdle) {
    // One point short of the height, so the release only springs back to 0.
    view->drag(Point{0, kH - 1});
    EXPECT_EQ(header->state(), RefreshState::Idle);
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(headerActions, 0);
}

TEST_F(RefreshControlTest, BeginningByCallShowsTheHeaderAndRunsTheActionOnce) {
    // Starting far from the top shows that beginRefreshing scrolls to -kH wherever the view was.
    view->setContentOffset(Point{0, 300});
    header->beginRefreshing();
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(view->contentOffset(), (Point{0, -kH}));
    // A second call while already refreshing does not run the action again.
    header->beginRefreshing();
    EXPECT_EQ(headerActions, 1);
    header->endRefreshing();
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));

    // Footer by call: the inset grows at the bottom, the offset stays.
    footer->beginRefreshing();
    EXPECT_EQ(footerActions, 1);
    EXPECT_EQ(view->contentInset(), (EdgeInsets{0, 0, kH, 0}));
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    footer->endRefreshing();
    EXPECT_EQ(view->contentInset(), EdgeInsets{});
}

TEST_F(RefreshControlTest, DraggingPastTheEndLoadsMoreAndEndingSettlesWithinTheContent) {
    // The footer is placed at the content's bottom edge, y equal to the content height.
    EXPECT_EQ(footer->frame(), Rect(0, 1000, 320, kH));
    view->setContentOffset(Point{0, 560});  // the end of the content
    // A negative drag from the end pulls past the bottom by 4 points less than kH, short of the
    // threshold.
    view->drag(Point{0, -kH + 4});
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 560}));

    view->drag(Point{0, -80});
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(footerActions, 1);
    environment_.advance(1);
    // The bottom inset of kH lets the view rest beyond the old end with the footer visible.
    EXPECT_EQ(view->contentOffset(), (Point{0, 560 + kH}));  // the footer in view

    // The footer follows the content; ending without new rows goes back to the end.
    view->setContentSize(Size{320, 1500});
    EXPECT_EQ(footer->frame(), Rect(0, 1500, 320, kH));
    // Shrinking back simulates a load that added nothing, so ending returns the offset to the
    // largest plain offset, 560.
    view->setContentSize(Size{320, 1000});
    footer->endRefreshing();
    EXPECT_EQ(view->contentOffset(), (Point{0, 560}));
    EXPECT_EQ(headerActions, 0);
}

TEST_F(RefreshControlTest, AHiddenFooterIgnoresDrags) {
    // A hidden footer neither arms nor refreshes, and the drag springs back to the end.
    footer->setHidden(true);
    view->setContentOffset(Point{0, 560});
    view->drag(Point{0, -100});
    environment_.advance(1);
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    EXPECT_EQ(footerActions, 0);
    EXPECT_EQ(view->contentOffset(), (Point{0, 560}));
}

TEST_F(RefreshControlTest, ActionsMayEndAtOnceAndTargetsAreHeldWeakly) {
    // The action ends refreshing from inside beginRefreshing. After the call returns, state, inset
    // and offset are all back to rest.
    header->setRefreshingAction([this] {
        ++headerActions;
        header->endRefreshing();
    });
    header->beginRefreshing();
    EXPECT_EQ(headerActions, 1);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(view->contentInset(), EdgeInsets{});
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));

    auto screen = std::make_shared<Screen>();
    // The target replaces the earlier lambda and is held through a weak pointer, so the control
    // does not keep the screen alive.
    header->setRefreshingTarget(std::weak_ptr<Screen>(screen), &Screen::headerRefreshing);
    header->beginRefreshing();
    EXPECT_EQ(screen->refreshes, 1);
    header->endRefreshing();
    screen.reset();
    header->beginRefreshing();  // the target is gone: nothing runs
    // The control still enters refreshing even though no target is left to call.
    EXPECT_TRUE(header->isRefreshing());
}

// Uses its own TestEnvironment rather than the fixture, because it builds a table instead of a
// plain scroll view.
TEST(RefreshControlOnTable, ShortTableRefreshesAtBothEnds) {
    testsupport::TestEnvironment environment;
    class ThreeRows : public TableViewDataSource {
    public:
        int numberOfRowsInSection(TableView&, int) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath) override {
            auto cell = table.dequeueReusableCellWithIdentifier("r");
            // Reuses a cell with identifier r when one is queued, otherwise makes one with the
            // same identifier.
            return cell ? cell : View::make<TableViewCell>(TableViewCellStyle::Default, "r");
        }
    };
    auto rows = std::make_shared<ThreeRows>();
    auto table = View::make<TableView>(Rect(0, 0, 320, 440));
    table->setDataSource(rows);
    int header = 0;
    int footer = 0;
    // Attached before reloadData, which shows the footer is moved to the content end once the rows
    // exist.
    RefreshHeader::attach(*table, [&] { ++header; });
    RefreshFooter::attach(*table, [&] { ++footer; });
    table->reloadData();
    ASSERT_NE(RefreshHeader::of(*table), nullptr);
    ASSERT_NE(RefreshFooter::of(*table), nullptr);
    // Three rows of 44 points each put the content end at 132.
    EXPECT_EQ(RefreshFooter::of(*table)->frame().y(), 132);  // below the three rows
    EXPECT_EQ(table->visibleCells().size(), 3u);

    // The content is shorter than the view, yet a 70-point pull up still passes the footer
    // threshold from offset 0.
    table->drag(Point{0, -70});
    environment.advance(1);
    EXPECT_EQ(footer, 1);
    EXPECT_TRUE(RefreshFooter::of(*table)->isRefreshing());
    RefreshFooter::of(*table)->endRefreshing();
    environment.advance(1);
    // After ending, the offset settles at 0 because the short content has no further end to return
    // to.
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));

    table->drag(Point{0, 70});
    environment.advance(1);
    EXPECT_EQ(header, 1);
    EXPECT_EQ(table->contentOffset(), (Point{0, -kH}));
    EXPECT_EQ(table->visibleCells().size(), 3u);
    // The cells stay below the refresh views.
    const auto& subviews = table->subviews();
    // These record the last cell's index and the first refresh control's index among the subviews.
    // The check requires rows laid out by reload to sit beneath both controls in drawing order.
    std::size_t lastCell = 0;
    std::size_t firstRefresh = subviews.size();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        if (dynamic_cast<TableViewCell*>(subviews[i].get()) != nullptr) {
            lastCell = i;
        } else if (dynamic_cast<RefreshControl*>(subviews[i].get()) != nullptr) {
            firstRefresh = std::min(firstRefresh, i);
        }
    }
    EXPECT_LT(lastCell, firstRefresh);
}
