// A list that holds lists of its own in one tall row, as a page of a screen does: what the console
// and the screen driver see of it.

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// The outer table has one row as tall as the inner one; the inner one has 20 rows of 60 points,
// "item N".
class NestedTableRows : public TableViewDataSource, public TableViewDelegate {
public:
    std::shared_ptr<TableView> inner;
    int selected = -1;

    int numberOfRowsInSection(TableView& table, int) override { return &table == inner.get() ? 20 : 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        auto cell = View::make<TableViewCell>(TableViewCellStyle::Default, "");
        if (&table == inner.get()) {
            cell->textLabel()->setText("item " + std::to_string(indexPath.row));
        } else {
            cell->contentView()->addSubview(inner);
        }
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView& table, IndexPath) override {
        return &table == inner.get() ? 60 : 1200;
    }
    void didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        if (&table == inner.get()) {
            selected = indexPath.row;
        }
    }
};

// Puts an inner table of the given height, which does not scroll itself, in the outer table's one
// row, both served by the rows, and shows the outer table in the window.
template <typename Rows>
void showNested(Window& window, const std::shared_ptr<TableView>& outer, const std::shared_ptr<Rows>& rows,
                double innerHeight) {
    rows->inner = View::make<TableView>(Rect(0, 0, 320, innerHeight));
    rows->inner->setDataSource(rows);
    rows->inner->setDelegate(rows);
    rows->inner->setScrollEnabled(false);
    outer->setDataSource(rows);
    outer->setDelegate(rows);
    window.addSubview(outer);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
}

class NestedTableTest : public testsupport::EnvironmentTest {
protected:
    NestedTableTest() { showNested(*window_, outer_, rows_, 1200); }
    std::string screenText() {
        ScreenLookup lookup(window_);
        ScreenDescription text(lookup);
        text.describeScreen(*window_);
        return text.text();
    }

    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<TableView> outer_ = View::make<TableView>(Rect(0, 64, 320, 455));
    std::shared_ptr<NestedTableRows> rows_ = std::make_shared<NestedTableRows>();
};

TEST_F(NestedTableTest, TheRowShowsTheRowsOfTheListItHoldsAndTheyTakeTaps) {
    testsupport::ScreenDriver driver(window_);
    // Taller than the window: found by the part of it that shows.
    EXPECT_TRUE(driver.isOnScreen(*rows_->inner)) << driver.lastError();
    const std::string text = screenText();
    EXPECT_NE(text.find("  0  item 0"), std::string::npos) << text;
    EXPECT_NE(text.find("  6  item 6"), std::string::npos) << text;
    EXPECT_NE(text.find("(12 more rows below)"), std::string::npos) << text;
    EXPECT_EQ(text.find("item 10"), std::string::npos) << text;

    ASSERT_TRUE(driver.tapText("item 2")) << driver.lastError();
    EXPECT_EQ(rows_->selected, 2);

    // Scrolled on: the rows further down show, the first ones no longer.
    outer_->setContentOffset(Point{0, 600});
    window_->layoutIfNeeded();
    EXPECT_TRUE(driver.isOnScreen(*rows_->inner)) << driver.lastError();
    const std::string later = screenText();
    EXPECT_NE(later.find("  12  item 12"), std::string::npos) << later;
    EXPECT_EQ(later.find("  0  item 0"), std::string::npos) << later;
}

}  // namespace

namespace {

// An inner list of 2,000 rows of 60 points (120,000 points high, as a page as high as its content
// is) in the one row of an outer list 455 points high. Cells are reused by identifier; what was
// asked is counted.
class LongInnerRows : public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr int kRows = 2000;
    std::shared_ptr<TableView> inner;
    int cellsMade = 0;
    int cellsAsked = 0;
    int heightsAsked = 0;

    int numberOfRowsInSection(TableView& table, int) override { return &table == inner.get() ? kRows : 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        if (&table != inner.get()) {
            auto cell = View::make<TableViewCell>(TableViewCellStyle::Default, "page");
            cell->contentView()->addSubview(inner);
            return cell;
        }
        ++cellsAsked;
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = View::make<TableViewCell>(TableViewCellStyle::Default, "row");
            ++cellsMade;
        }
        cell->textLabel()->setText("item " + std::to_string(indexPath.row));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView& table, IndexPath) override {
        if (&table != inner.get()) {
            return 120000;
        }
        ++heightsAsked;
        return 60;
    }
};

class LongNestedTableTest : public testsupport::EnvironmentTest {
protected:
    LongNestedTableTest() { showNested(*window_, outer_, rows_, 120000); }
    std::vector<int> innerRowsWithCells() const {
        std::vector<int> out;
        for (const IndexPath& path : rows_->inner->indexPathsForVisibleRows()) {
            out.push_back(path.row);
        }
        return out;
    }

    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<TableView> outer_ = View::make<TableView>(Rect(0, 64, 320, 455));
    std::shared_ptr<LongInnerRows> rows_ = std::make_shared<LongInnerRows>();
};

TEST_F(LongNestedTableTest, TheInnerListMakesCellsOnlyForTheRowsTheOuterListShows) {
    // 455 points of 60-point rows: rows 0 to 7.
    EXPECT_EQ(innerRowsWithCells(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_LE(rows_->cellsMade, 8);
    EXPECT_LE(rows_->cellsAsked, 8);

    // Scrolled by the outer list to the end, a screen at a time: the rows in its bounds have cells,
    // the cells are reused.
    struct Step {
        double offset;
        std::vector<int> rows;
    };
    const std::vector<Step> steps = {
        {455, {7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {6000, {100, 101, 102, 103, 104, 105, 106, 107}},
        {60030, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}},
        {119545, {1992, 1993, 1994, 1995, 1996, 1997, 1998, 1999}},
    };
    for (const Step& step : steps) {
        outer_->setContentOffset(Point{0, step.offset});
        window_->layoutIfNeeded();
        EXPECT_EQ(innerRowsWithCells(), step.rows) << "at " << step.offset;
    }
    for (double y = 0; y <= 119545; y += 455) {
        outer_->setContentOffset(Point{0, y});
        window_->layoutIfNeeded();
    }
    EXPECT_LE(rows_->cellsMade, 11) << "rows in view (9) plus 2";

    // A reload asks each row's height once and a cell only for the rows in view.
    rows_->heightsAsked = 0;
    rows_->cellsAsked = 0;
    rows_->inner->reloadData();
    window_->layoutIfNeeded();
    EXPECT_EQ(rows_->heightsAsked, 2000);
    EXPECT_LE(rows_->cellsAsked, 9);
}

TEST_F(LongNestedTableTest, TheRowsOfAnInnerListMovedIntoViewGetTheirCells) {
    // Moved down out of the outer list's bounds, then back up: the rows follow where it lies.
    rows_->inner->setFrame(Rect(0, 1000, 320, 120000));
    window_->layoutIfNeeded();
    EXPECT_EQ(innerRowsWithCells(), std::vector<int>{});
    rows_->inner->setFrame(Rect(0, -120, 320, 120000));
    window_->layoutIfNeeded();
    EXPECT_EQ(innerRowsWithCells(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
