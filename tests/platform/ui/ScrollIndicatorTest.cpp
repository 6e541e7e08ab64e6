#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class ScrollIndicatorTest : public testsupport::EnvironmentTest {
protected:
    // A 100 x 400 window over a column 800 high.
    static std::shared_ptr<ScrollView> makeColumn() {
        auto view = View::make<ScrollView>(Rect(0, 0, 100, 400));
        view->setContentSize(Size{100, 800});
        return view;
    }

    // Past the deceleration and the fade.
    void settle() { environment_.advance(1 + ScrollView::kIndicatorFadeDelay); }
};

class IndicatorRows : public TableViewDataSource {
public:
    explicit IndicatorRows(int rows) : count(rows) {}
    int count;
    int numberOfRowsInSection(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : View::make<TableViewCell>(TableViewCellStyle::Default, "row");
    }
};

}  // namespace

TEST_F(ScrollIndicatorTest, VerticalIndicatorShowsWhileDraggingAndFadesAfterTheScrollEnds) {
    auto view = makeColumn();
    EXPECT_EQ(view->verticalScrollIndicator(), nullptr);  // made when first shown
    EXPECT_TRUE(view->subviews().empty());

    view->beginDragging();
    view->dragMove(Point{0, -100});
    const auto indicator = view->verticalScrollIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(view->horizontalScrollIndicator(), nullptr);  // nothing moved sideways
    EXPECT_EQ(view->subviews().back(), indicator);
    EXPECT_EQ(indicator->autoresizingMask(), AutoresizingFlexibleLeftMargin);
    EXPECT_EQ(indicator->alpha(), 1);
    // At the right edge of what shows, a quarter of the way down: the track is 395 long, the
    // indicator half of it (400 of 800 shows) and 100 of 400 scrolled.
    const Rect frame = indicator->frame();
    EXPECT_LT(frame.width(), 10);
    EXPECT_GT(frame.height(), frame.width());
    EXPECT_DOUBLE_EQ(frame.maxX(), 100 - ScrollView::kIndicatorMargin);
    EXPECT_DOUBLE_EQ(frame.height(), 197.5);
    EXPECT_DOUBLE_EQ(frame.y(), 100 + ScrollView::kIndicatorMargin + 197.5 * 0.25);

    view->endDragging(Point{0, 0});
    EXPECT_EQ(indicator->alpha(), 1);
    environment_.advance(ScrollView::kIndicatorFadeDelay / 2);
    EXPECT_EQ(indicator->alpha(), 1);
    environment_.advance(ScrollView::kIndicatorFadeDelay);
    EXPECT_EQ(indicator->alpha(), 0);

    // The bottom end: the indicator ends a margin above the bottom of what shows.
    view->drag(Point{0, -300});
    settle();
    EXPECT_EQ(view->contentOffset(), (Point{0, 400}));
    EXPECT_DOUBLE_EQ(indicator->frame().maxY(), 800 - ScrollView::kIndicatorMargin);
    EXPECT_EQ(view->verticalScrollIndicator(), indicator);  // the same one, kept
}

TEST_F(ScrollIndicatorTest, HorizontalIndicatorOfAPagedViewFadesAfterTheSettle) {
    auto view = View::make<ScrollView>(Rect(0, 0, 320, 200));
    view->setContentSize(Size{1280, 200});
    view->setPagingEnabled(true);
    view->swipeToPage(1);
    const auto indicator = view->horizontalScrollIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(view->verticalScrollIndicator(), nullptr);
    EXPECT_EQ(indicator->autoresizingMask(), AutoresizingFlexibleTopMargin);
    EXPECT_LT(indicator->frame().height(), 10);
    EXPECT_GT(indicator->frame().width(), indicator->frame().height());
    EXPECT_DOUBLE_EQ(indicator->frame().maxY(), 200 - ScrollView::kIndicatorMargin);
    EXPECT_EQ(indicator->alpha(), 1);  // still settling on the page
    settle();
    EXPECT_EQ(view->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(indicator->alpha(), 0);
}

TEST_F(ScrollIndicatorTest, FlagsCodeScrollsAndFlashesDecideWhatShows) {
    // A flag that is off shows nothing.
    auto quiet = makeColumn();
    quiet->setShowsVerticalScrollIndicator(false);
    quiet->drag(Point{0, -100});
    EXPECT_EQ(quiet->verticalScrollIndicator(), nullptr);

    // An offset set by code, with or without animation: only the animation shows the indicator.
    auto view = makeColumn();
    view->setContentOffset(Point{0, 50});
    EXPECT_EQ(view->verticalScrollIndicator(), nullptr);
    view->setContentOffset(Point{0, 200}, true);
    environment_.advance(0.1);
    ASSERT_TRUE(view->verticalScrollIndicator());
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 1);
    settle();
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 0);
    // Made once, it follows the offset even when set by code, and stays faded.
    view->setContentOffset(Point{0, 400});
    EXPECT_DOUBLE_EQ(view->verticalScrollIndicator()->frame().maxY(), 800 - ScrollView::kIndicatorMargin);
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 0);

    // A flash shows the axes that scroll, then fades them.
    view->flashScrollIndicators();
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 1);
    EXPECT_EQ(view->horizontalScrollIndicator(), nullptr);  // the content is as wide as the view
    settle();
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 0);
    EXPECT_EQ(view->scrollIndicatorFlashes(), 1);
}

TEST_F(ScrollIndicatorTest, PullingPastAnEdgeShortensTheIndicatorButKeepsItAnIndicator) {
    auto view = View::make<ScrollView>(Rect(0, 0, 100, 400));
    view->setContentSize(Size{100, 40000});
    view->beginDragging();
    view->dragMove(Point{0, -10});
    const auto indicator = view->verticalScrollIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_DOUBLE_EQ(indicator->frame().height(), ScrollView::kIndicatorMinimumLength);  // a long column
    view->dragMove(Point{0, 300});                                                       // 290 past the top
    EXPECT_DOUBLE_EQ(indicator->frame().height(), ScrollView::kIndicatorShortestLength);
    EXPECT_DOUBLE_EQ(indicator->frame().y(), view->contentOffset().y + ScrollView::kIndicatorMargin);
    EXPECT_GT(indicator->frame().height(), indicator->frame().width());
    view->endDragging(Point{});
}

TEST_F(ScrollIndicatorTest, TableCellsStayTheFirstSubviewsAndTheIndicatorTheLast) {
    auto rows = std::make_shared<IndicatorRows>(30);
    auto table = View::make<TableView>(Rect(0, 0, 320, 440));
    table->setDataSource(rows);
    table->reloadData();
    table->drag(Point{0, -200});
    settle();
    ASSERT_TRUE(table->verticalScrollIndicator());
    const auto& subviews = table->subviews();
    EXPECT_EQ(subviews.back(), table->verticalScrollIndicator());
    const auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(subviews[i], cells[i]);
    }
    EXPECT_EQ(subviews.size(), cells.size() + 1);
}

TEST_F(ScrollIndicatorTest, AlphaRuleCanKeepAnIndicatorAndGoesWithTheEnvironment) {
    std::vector<double> asked;
    ImageView::setAlphaRule([&asked](const ImageView& view, double alpha) {
        asked.push_back(alpha);
        return !(alpha == 0 && dynamic_cast<const ScrollView*>(view.superview()) != nullptr);
    });
    auto plain = View::make<ImageView>();
    plain->setAlpha(0);  // no scroll view around it
    EXPECT_EQ(plain->alpha(), 0);

    auto view = makeColumn();
    view->drag(Point{0, -100});
    settle();
    ASSERT_TRUE(view->verticalScrollIndicator());
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 1);  // the rule kept it
    EXPECT_EQ(asked, (std::vector<double>{0, 0}));           // the plain view's, then the fade's

    ImageView::setAlphaRule({});
    view->verticalScrollIndicator()->setAlpha(0);
    EXPECT_EQ(view->verticalScrollIndicator()->alpha(), 0);
}
