#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Long lists whose row heights are counted as they are asked: rows before `tallRows` are 40
// high, the rest 20, so an estimate taken from the first rows is wrong for the later ones.
class CountedHeights : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<int> counts{10000};
    int tallRows = 2000;
    double headerHeight = 0;
    double footerHeight = 0;
    std::map<IndexPath, int> heightAsks;
    int asksInAll = 0;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override {
        return counts.at(static_cast<std::size_t>(section));
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Long");
        if (!cell) {
            cell = View::make<TableViewCell>(TableViewCellStyle::Default, "Long");
        }
        cell->setTag(indexPath.row);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath indexPath) override {
        ++heightAsks[indexPath];
        ++asksInAll;
        return indexPath.row < tallRows ? 40.0 : 20.0;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    std::optional<double> heightForFooterInSection(TableView&, int) override { return footerHeight; }
};

class TableViewLongTest : public testsupport::EnvironmentTest {
protected:
    std::shared_ptr<TableView> makeTable() {
        auto table = View::make<TableView>(Rect(0, 0, 320, 440));
        table->setDataSource(heights);
        table->setDelegate(heights);
        return table;
    }

    // Runs the loop's turns one by one until it is idle, noting how many heights each turn asked.
    std::vector<int> heightsAskedPerTurn() {
        std::vector<int> perTurn;
        int before = heights->asksInAll;
        const auto observer = environment_.loop().addTurnEndObserver([&] {
            perTurn.push_back(heights->asksInAll - before);
            before = heights->asksInAll;
        });
        environment_.loop().runUntilIdle();
        environment_.loop().removeTurnEndObserver(observer);
        return perTurn;
    }

    std::shared_ptr<CountedHeights> heights = std::make_shared<CountedHeights>();
};

}  // namespace

TEST_F(TableViewLongTest, ALongTableAsksItsHeightsOverLaterTurnsAndEndsExact) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        double header;
        double footer;
        // Exact once every height is in: the header, 2,000 rows of 40, the rest of 20, the footer.
        double contentHeight;
        // What the content is taken to be while only the first 2,000 heights (all 40) are in.
        double estimatedHeight;
        int lastSection;
        double lastHeaderTop;
    };
    const Case cases[] = {
        // 2,000 x 40 + 8,000 x 20
        {"one section", {10000}, 0, 0, 240000, 400050, 0, 0},
        // three sections of 30 + rows + 5: (35 + 2,000 x 40 + 1,500 x 20) + 2 x (35 + 2,000 x 40 + 1,500 x
        // 20)
        {"sections", {3500, 3500, 3500}, 30, 5, 330105, 420155, 2, 220070},
    };
    for (const Case& c : cases) {
        heights = std::make_shared<CountedHeights>();
        heights->counts = c.counts;
        heights->headerHeight = c.header;
        heights->footerHeight = c.footer;
        auto table = makeTable();
        table->setTableFooterView(View::make(Rect(0, 0, 10, 50)));
        table->reloadData();

        EXPECT_EQ(heights->asksInAll, 2000) << c.name;
        EXPECT_EQ(table->indexPathsForVisibleRows().size(), 11u) << c.name;  // 440 / 40
        EXPECT_EQ(table->contentSize().height, c.estimatedHeight) << c.name;

        const std::vector<int> perTurn = heightsAskedPerTurn();
        ASSERT_FALSE(perTurn.empty()) << c.name;
        for (int asked : perTurn) {
            EXPECT_LE(asked, 2000) << c.name;
        }
        int rowsInAll = 0;
        for (int count : c.counts) {
            rowsInAll += count;
        }
        EXPECT_EQ(heights->asksInAll, rowsInAll) << c.name;
        EXPECT_EQ(heights->heightAsks.size(), static_cast<std::size_t>(rowsInAll)) << c.name;
        for (const auto& [path, asks] : heights->heightAsks) {
            ASSERT_EQ(asks, 1) << c.name << " " << path.description();
        }
        EXPECT_EQ(table->contentSize().height, c.contentHeight + 50) << c.name;
        EXPECT_EQ(table->tableFooterView()->frame(), Rect(0, c.contentHeight, 320, 50)) << c.name;
        EXPECT_EQ(table->rectForHeaderInSection(c.lastSection), Rect(0, c.lastHeaderTop, 320, c.header))
            << c.name;
        const int last = c.counts.back() - 1;
        EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{c.lastSection, last}),
                  Rect(0, c.contentHeight - c.footer - 20, 320, 20))
            << c.name;
    }
}

TEST_F(TableViewLongTest, RowsScrolledToBeforeTheirHeightsAreInShowExact) {
    struct Case {
        const char* name;
        double offset;
        // The rows shown at that offset, and where the first of them lies.
        int firstRow;
        int lastRow;
        double firstTop;
    };
    const Case cases[] = {
        // 80,000 for the tall rows, then rows of 20: row 3,000 starts at 100,000.
        {"a scroll past the first rows", 100000, 3000, 3021, 100000},
        {"a scroll between two rows", 100010, 3000, 3022, 100000},
    };
    for (const Case& c : cases) {
        heights = std::make_shared<CountedHeights>();
        auto table = makeTable();
        table->reloadData();
        table->setContentOffset(Point{0, c.offset});
        const auto shown = table->indexPathsForVisibleRows();
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(shown.front(), (IndexPath{0, c.firstRow})) << c.name;
        EXPECT_EQ(shown.back(), (IndexPath{0, c.lastRow})) << c.name;
        for (const IndexPath& path : shown) {
            const auto cell = table->cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell) << c.name;
            EXPECT_EQ(cell->frame(), Rect(0, c.firstTop + 20 * (path.row - c.firstRow), 320, 20)) << c.name;
        }
        // Only what was needed was asked: no row past the ones shown, and none twice.
        EXPECT_LE(heights->asksInAll, c.lastRow + 2) << c.name;
        heightsAskedPerTurn();
        EXPECT_EQ(heights->asksInAll, 10000) << c.name;
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.name;
        EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, c.firstRow})->frame().y(), c.firstTop) << c.name;
    }

    // Straight to the end: the last row shows at the bottom of the exact content.
    heights = std::make_shared<CountedHeights>();
    auto table = makeTable();
    table->reloadData();
    table->scrollToRowAtIndexPath(IndexPath{0, 9999}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentSize().height, 240000);
    EXPECT_EQ(table->contentOffset().y, 239560);
    ASSERT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 9999}));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 9999})->frame(), Rect(0, 239980, 320, 20));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 9978}));
    heightsAskedPerTurn();
    EXPECT_EQ(heights->asksInAll, 10000);
}

TEST_F(TableViewLongTest, AReloadMidWayStartsOverAndAGoneTableAsksNothing) {
    auto table = makeTable();
    table->reloadData();
    ASSERT_EQ(heights->asksInAll, 2000);

    // The list changes before the first heights are all in: only the new rows are asked, once.
    heights->counts = {3000};
    heights->tallRows = 0;
    heights->heightAsks.clear();
    heights->asksInAll = 0;
    table->reloadData();
    heightsAskedPerTurn();
    EXPECT_EQ(heights->asksInAll, 3000);
    EXPECT_EQ(heights->heightAsks.size(), 3000u);
    EXPECT_EQ(heights->heightAsks.rbegin()->first, (IndexPath{0, 2999}));
    EXPECT_EQ(table->contentSize().height, 60000);

    // A table released with heights still to ask leaves nothing behind that asks them.
    heights->counts = {10000};
    table->reloadData();
    heights->asksInAll = 0;
    table.reset();
    heightsAskedPerTurn();
    EXPECT_EQ(heights->asksInAll, 0);
}
