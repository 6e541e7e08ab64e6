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

class NestedTableTest : public testsupport::EnvironmentTest {
protected:
    NestedTableTest() {
        rows_->inner = View::make<TableView>(Rect(0, 0, 320, 1200));
        rows_->inner->setDataSource(rows_);
        rows_->inner->setDelegate(rows_);
        rows_->inner->setScrollEnabled(false);
        outer_->setDataSource(rows_);
        outer_->setDelegate(rows_);
        window_->addSubview(outer_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
    }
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
