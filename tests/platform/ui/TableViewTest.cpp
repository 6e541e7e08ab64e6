/*
 * Tests TableView through a single Rows object that serves as both its data source and its
 * delegate. Each test builds a 320 by 440 table with makeTable, loads it and checks what follows:
 * visible rows, cell frames, content size, selection, deletion, scrolling and logged errors. Rows
 * records what the table asks for (asked, displayed, events, cellsMade), and its maps and sets let
 * a test bend single answers. Its onCellForRow hook lets a test act from inside a layout. The
 * default 100 rows of 44 points make content 4400 high, with ten rows on screen at offset 0.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace platform {
// gtest looks this function up by argument-dependent lookup, so it must sit in IndexPath's
// namespace; failed comparisons then print paths as their description instead of raw bytes.
void PrintTo(const IndexPath& indexPath, std::ostream* out) {
    *out << indexPath.description();
}
}  // namespace platform

namespace {

// The reuse queue matches on this identifier, so a dequeue under any other string, such as
// "Another", finds nothing.
constexpr const char* kRowIdentifier = "Row";

// Counts prepareForReuse calls, so a test can tell a recycled cell from a fresh one; calling the
// base keeps its own reset behaviour.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        ++reuses;
        TableViewCell::prepareForReuse();
    }
};

// Adds nothing to TableViewCell; it exists only to be a class other than CountingCell in the typed
// dequeue test.
class OtherCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
};

// Rows counted per section; every answer can be bent by a test.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section. at() throws for a section outside the vector, so the table must never
    // ask beyond the count it was given. A negative entry is allowed so that the table's logging
    // of it can be tested.
    std::vector<int> counts{100};
    // A row missing here gets nullopt, which leaves the table's default height of 44 in place.
    std::map<IndexPath, double> rowHeights;
    std::map<int, double> headerHeights;
    std::map<int, double> footerHeights;
    std::set<int> sectionsWithHeaderView;
    // Rows listed here get nullptr from cellForRowAtIndexPath; they are still pushed onto asked
    // first.
    std::set<IndexPath> withoutCell;
    // Grows only when the dequeue returned nothing, so it counts cells created rather than cells
    // handed out.
    int cellsMade = 0;
    std::vector<IndexPath> asked;
    std::vector<IndexPath> displayed;
    // Ordered strings such as "select 0.2"; tests compare the whole vector, so call order matters.
    std::vector<std::string> events;
    // Runs before the cell is produced, so a reloadData inside it happens in the middle of the
    // table's layout.
    std::function<void(TableView&, IndexPath)> onCellForRow;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override {
        return counts.at(static_cast<std::size_t>(section));
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        asked.push_back(indexPath);
        if (onCellForRow) {
            onCellForRow(table, indexPath);
        }
        if (withoutCell.contains(indexPath)) {
            return nullptr;
        }
        auto cell = table.dequeueReusableCellWithIdentifier(kRowIdentifier);
        if (!cell) {
            cell = View::make<CountingCell>(TableViewCellStyle::Default, kRowIdentifier);
            ++cellsMade;
        }
        // Tag is section times 1000 plus row, e.g. (1, 1) gets 1001; in section 0 the tag equals
        // the row, which the tests compare against.
        cell->setTag(indexPath.section * 1000 + indexPath.row);
        return cell;
    }
    // Only even rows are editable, so a swipe delete fails on row 1 and commits on row 4.
    bool canEditRowAtIndexPath(TableView&, IndexPath indexPath) override { return indexPath.row % 2 == 0; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath indexPath) override {
        if (style == TableViewCellEditingStyle::Delete) {
            events.push_back("delete " + indexPath.description());
            // The count drops before deleteRowsAtIndexPaths, so the table's consistency check
            // already sees one row fewer; an unchanged count is what the update test shows being
            // logged as invalid.
            --counts.at(static_cast<std::size_t>(indexPath.section));
            table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Automatic);
        }
    }

    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath indexPath) override {
        if (auto found = rowHeights.find(indexPath); found != rowHeights.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int section) override {
        if (auto found = headerHeights.find(section); found != headerHeights.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    std::optional<double> heightForFooterInSection(TableView&, int section) override {
        if (auto found = footerHeights.find(section); found != footerHeights.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    // Header views are tagged -1 minus the section (section 0 gives -1, section 1 gives -2), so
    // viewWithTag can find them; other sections get no view.
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
        if (!sectionsWithHeaderView.contains(section)) {
            return nullptr;
        }
        auto view = View::make();
        view->setTag(-1 - section);
        return view;
    }
    // Recorded for each display, which lets the width test show that moving cells does not display
    // them again.
    void willDisplayCell(TableView&, TableViewCell&, IndexPath indexPath) override {
        displayed.push_back(indexPath);
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) override {
        events.push_back("select " + indexPath.description());
    }
    void didDeselectRowAtIndexPath(TableView&, IndexPath indexPath) override {
        events.push_back("deselect " + indexPath.description());
    }
};

class TableViewTest : public testsupport::EnvironmentTest {
protected:
    // Wires the table to whatever `rows` holds at the call, so tests that replace `rows` must do
    // so before calling this.
    std::shared_ptr<TableView> makeTable(TableViewStyle style = TableViewStyle::Plain) {
        auto table = View::make<TableView>(Rect(0, 0, 320, 440), style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        return table;
    }

    // Counts only TableViewCell subviews, leaving header views and other subviews out.
    static int cellSubviews(const TableView& table) {
        int count = 0;
        for (const auto& view : table.subviews()) {
            count += dynamic_cast<TableViewCell*>(view.get()) != nullptr ? 1 : 0;
        }
        return count;
    }

    // The rows a 440-high window at offset y shows, for 44-point rows.
    static std::vector<IndexPath> rowsShownAt(double y, int rowCount) {
        std::vector<IndexPath> out;
        for (int r = 0; r < rowCount; ++r) {
            // Row r spans [44r, 44r + 44) and shows if it overlaps the open window (y, y + 440):
            // at y 0 rows 0 to 9 (row 10 starts at 440, not below it); at y 7 rows 0 to 10, eleven
            // rows.
            if (r * 44.0 < y + 440 && r * 44.0 + 44 > y) {
                out.push_back(IndexPath{0, r});
            }
        }
        return out;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

}  // namespace

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndScrolledOutCellsAreReused) {
    auto table = makeTable();
    table->reloadData();
    EXPECT_EQ(table->contentSize(), (Size{320, 4400}));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsShownAt(0, 100));
    EXPECT_EQ(rows->cellsMade, 10);

    // Steps of 7 land mostly between row edges, where eleven rows show. 3960 is 4400 minus 440,
    // the largest offset.
    for (double y = 7; y <= 3960; y += 7) {
        table->setContentOffset(Point{0, std::min(y, 3960.0)});
        const auto expected = rowsShownAt(table->contentOffset().y, 100);
        ASSERT_EQ(table->indexPathsForVisibleRows(), expected) << "at " << y;
        ASSERT_EQ(cellSubviews(*table), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const IndexPath& p = expected[i];
            auto cell = table->cellForRowAtIndexPath(p);
            ASSERT_TRUE(cell);
            // The table keeps its cells first among its subviews, in row order, so the index into
            // the expected rows is also the subview index.
            ASSERT_EQ(table->subviews()[i], cell);  // cells first, in row order
            ASSERT_EQ(cell->tag(), p.row);
            ASSERT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
        }
    }
    table->setContentOffset(Point{0, 3960});
    EXPECT_LE(rows->cellsMade, 11);  // the ten of a screen and one more for a row in between
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 90}));
    int reuses = 0;
    for (const auto& cell : table->visibleCells()) {
        // The cast holds because Rows only ever creates CountingCell.
        reuses += static_cast<CountingCell&>(*cell).reuses;
    }
    EXPECT_GT(reuses, 0);

    // Each row is asked for and displayed once per appearance; a reload asks again for what shows.
    rows->asked.clear();
    // At offset 3960 a reload asks for rows 90 to 99 only, and reuses cells rather than making new
    // ones.
    table->reloadData();
    EXPECT_EQ(rows->asked, rowsShownAt(3960, 100));
    EXPECT_LE(rows->cellsMade, 11);
}

TEST_F(TableViewTest, ContentHeightCountsHeaderSectionsAndFooter) {
    struct Case {
        const char* name;
        TableViewStyle style;
        bool answerHeights;
        double height;
    };
    const Case cases[] = {
        // 100 + 5 rows of 44 + 30
        {"plain defaults", TableViewStyle::Plain, false, 350},
        // grouped adds 10 above and below each section
        {"grouped defaults", TableViewStyle::Grouped, false, 390},
        // 100 + (20 + 3 x 44 + 5) + (0 + 2 x 50 + 5) + 30
        {"delegate heights", TableViewStyle::Plain, true, 392},
    };
    // Each case replaces `rows` before makeTable, so no answers carry over from the case before.
    for (const Case& c : cases) {
        rows = std::make_shared<Rows>();
        rows->counts = {3, 2};
        if (c.answerHeights) {
            rows->headerHeights = {{0, 20}, {1, 0}};
            rows->footerHeights = {{0, 5}, {1, 5}};
            rows->rowHeights = {{IndexPath{1, 0}, 50}, {IndexPath{1, 1}, 50}};
            rows->sectionsWithHeaderView = {0, 1};
        }
        auto table = makeTable(c.style);
        table->setTableHeaderView(View::make(Rect(0, 0, 10, 100)));
        table->setTableFooterView(View::make(Rect(0, 0, 10, 30)));
        table->reloadData();
        EXPECT_EQ(table->contentSize().height, c.height) << c.name;
        EXPECT_EQ(table->tableHeaderView()->frame(), Rect(0, 0, 320, 100)) << c.name;
        EXPECT_EQ(table->tableFooterView()->frame(), Rect(0, c.height - 30, 320, 30)) << c.name;
    }

    // The last case in detail: where rows and section headers are.
    auto table = makeTable();
    table->setTableHeaderView(View::make(Rect(0, 0, 10, 100)));
    table->reloadData();
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 100, 320, 20));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{0, 0}), Rect(0, 120, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 1}), Rect(0, 307, 320, 50));
    EXPECT_EQ(table->rectForFooterInSection(1), Rect(0, 357, 320, 5));
    EXPECT_EQ(table->indexPathForRowAtPoint(Point{10, 310}), (IndexPath{1, 1}));
    EXPECT_EQ(table->indexPathForRowAtPoint(Point{10, 110}), std::nullopt);  // a section header
    ASSERT_NE(table->viewWithTag(-1), nullptr);
    EXPECT_EQ(table->viewWithTag(-1)->frame(), Rect(0, 100, 320, 20));
    EXPECT_EQ(table->viewWithTag(-2), nullptr);  // a header of no height is not asked for
    // The content is only 362 high, under the table's 440, so all five rows show.
    EXPECT_EQ(table->visibleCells().size(), 5u);
}

TEST_F(TableViewTest, RowsOutsideTheCountsAndBadAnswersAreLoggedNotFatal) {
    LogCapture log;
    // Section 1 reports -2 rows, row 0.1 a negative height and row 0.2 no cell; each is expected
    // in the log, with the table still laid out.
    rows->counts = {3, -2};
    rows->rowHeights = {{IndexPath{0, 1}, -5}};
    rows->withoutCell = {IndexPath{0, 2}};
    auto table = makeTable();
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_TRUE(log.contains("-2 rows in section 1"));
    EXPECT_TRUE(log.contains("height of row 0.1"));
    EXPECT_TRUE(log.contains("no cell for row 0.2"));
    EXPECT_EQ(table->contentSize().height, 88);
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));

    log.clear();
    const IndexPath outside[] = {{0, 3}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}};
    // Each path lies outside the rows. Every call must only log and change nothing: no selection,
    // no delegate event, and no scroll still running after a second of clock.
    for (const IndexPath& p : outside) {
        EXPECT_EQ(table->cellForRowAtIndexPath(p), nullptr);
        EXPECT_EQ(table->rectForRowAtIndexPath(p), Rect{});
        table->selectRowAtIndexPath(p, true, TableViewScrollPosition::Top);
        table->deselectRowAtIndexPath(p, true);
        table->scrollToRowAtIndexPath(p, TableViewScrollPosition::Bottom, true);
        table->tapRow(p);
        EXPECT_FALSE(table->swipeDelete(p));
        EXPECT_TRUE(log.contains("row " + p.description() + " tapped is outside the table"))
            << p.description();
    }
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(rows->events.empty());
    EXPECT_EQ(table->rectForHeaderInSection(5), Rect{});
    environment_.advance(1);
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
}

TEST_F(TableViewTest, AnswersMayReloadOrOutliveTheirTable) {
    auto table = makeTable();
    int reloads = 0;
    // Only the first call reloads; the counter lets later layouts pass, so the deferred reload
    // finishes in one extra pass.
    rows->onCellForRow = [&](TableView& t, IndexPath) {
        if (reloads++ == 0) {
            t.reloadData();  // waits until this layout is done
        }
    };
    table->reloadData();
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsShownAt(0, 100));
    EXPECT_EQ(cellSubviews(*table), 10);

    // A data source that always reloads is stopped, not followed forever.
    LogCapture log;
    // Reloads on every cell request; the table must give up with a log line rather than loop.
    rows->onCellForRow = [](TableView& t, IndexPath) { t.reloadData(); };
    table->reloadData();
    EXPECT_TRUE(log.contains("keeps asking for another reload"));

    // Once the data source and delegate are gone the table shows nothing and calls nobody.
    rows->onCellForRow = nullptr;
    // The expectations need the table to have no data source once the fixture's pointer is
    // released: zero sections, no cells, and a drag that calls nobody.
    rows.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_EQ(cellSubviews(*table), 0);
    table->drag(Point{0, -100}, Point{0, -100});
    environment_.advance(1);
}

TEST_F(TableViewTest, TapSelectsOneRowAndSelectionFollowsReuse) {
    auto table = makeTable();
    table->reloadData();
    table->tapRow(IndexPath{0, 2});
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 2})->isSelected());
    table->tapRow(IndexPath{0, 3});
    // Tapping a second row deselects the first before selecting it, so the delegate sees deselect
    // between the two selects.
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0.2", "deselect 0.2", "select 0.3"}));
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath{0, 2})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    const std::string picture = table->describe();
    EXPECT_NE(
        picture.find("TableView {{0, 0}, {320, 440}} offset {0, 0} content {320, 4400} sections 1 rows 100"),
        std::string::npos)
        << picture;
    EXPECT_NE(picture.find("CountingCell {{0, 132}, {320, 44}} tag=3 reuse \"Row\" selected"),
              std::string::npos)
        << picture;

    // Scrolled away, the selected row's cell serves another row unselected; back, it is selected.
    table->setContentOffset(Point{0, 2000});
    for (const auto& cell : table->visibleCells()) {
        EXPECT_FALSE(cell->isSelected());
    }
    table->setContentOffset(Point{0, 0});
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 3})->isSelected());

    table->selectRowAtIndexPath(IndexPath{0, 5}, true, TableViewScrollPosition::None);
    EXPECT_TRUE(table->lastSelectionAnimated());
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 5})->lastSelectionAnimated());
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath{0, 3})->isSelected());
    table->deselectRowAtIndexPath(IndexPath{0, 5}, false);
    EXPECT_FALSE(table->lastSelectionAnimated());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    // Only the two taps and the deselect between them reached the delegate; code-driven select and
    // deselect added nothing.
    EXPECT_EQ(rows->events.size(), 3u);  // selecting by code tells the delegate nothing

    table->setAllowsSelection(false);
    table->tapRow(IndexPath{0, 1});
    EXPECT_EQ(rows->events.size(), 3u);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, SwipeDeleteCommitsOnlyEditableRows) {
    auto table = makeTable();
    table->reloadData();
    // Row 1 is odd and so not editable: the swipe fails and nothing is committed.
    EXPECT_FALSE(table->swipeDelete(IndexPath{0, 1}));
    EXPECT_TRUE(rows->events.empty());
    EXPECT_TRUE(table->swipeDelete(IndexPath{0, 4}));
    EXPECT_EQ(rows->events, (std::vector<std::string>{"delete 0.4"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    // 99 rows of 44 give 4356.
    EXPECT_EQ(table->contentSize().height, 99 * 44);
}

TEST_F(TableViewTest, ScrollToRowPlacesTheRowWithinTheContent) {
    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double offset;
    };
    // Top puts row 50's top (2200) at the offset. Middle gives 2200 + 22 - 220 = 2002. Bottom
    // gives 2244 - 440 = 1804, and None for a row below the screen acts the same. Row 99 Top would
    // be 4356 but is held at the largest offset, 3960. Row 2 already shows, so None leaves 0.
    const Case cases[] = {
        {{0, 50}, TableViewScrollPosition::Top, 2200},    {{0, 50}, TableViewScrollPosition::Middle, 2002},
        {{0, 50}, TableViewScrollPosition::Bottom, 1804}, {{0, 50}, TableViewScrollPosition::None, 1804},
        {{0, 99}, TableViewScrollPosition::Top, 3960},    {{0, 2}, TableViewScrollPosition::None, 0},
    };
    for (const Case& c : cases) {
        auto table = makeTable();
        table->reloadData();
        table->scrollToRowAtIndexPath(c.row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row.description();
        EXPECT_TRUE(table->cellForRowAtIndexPath(c.row));
    }
}

TEST_F(TableViewTest, LoadsOnItsFirstLayoutAndFollowsItsWidth) {
    auto table = makeTable();
    // Nothing is asked before the first layout; layoutIfNeeded loads the data.
    EXPECT_TRUE(rows->asked.empty());
    table->layoutIfNeeded();
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(rows->displayed.size(), 10u);

    // A narrower frame must resize cells, their content views and the content width, without
    // displaying the cells again.
    table->setFrame(Rect(0, 0, 200, 440));
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 0})->frame(), Rect(0, 0, 200, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 0})->contentView()->frame(), Rect(0, 0, 200, 44));
    EXPECT_EQ(table->contentSize(), (Size{200, 4400}));
    EXPECT_EQ(rows->displayed.size(), 10u);  // the same cells, moved
}

TEST_F(TableViewTest, AnUpdateWhoseRowCountsDoNotFollowIsLoggedAsAnError) {
    struct Case {
        const char* name;
        std::vector<int> countsAfter;  // what the data source says once the rows changed
        bool deleting;
        std::vector<IndexPath> rows;
        bool consistent;
    };
    // Every case starts from counts {5, 2}. An update is consistent only when each section's new
    // count equals the old one plus inserts minus deletes in that section. Deleting from section 0
    // while section 1 loses a row fails that test, as does inserting into a section that does not
    // exist.
    const std::vector<Case> cases = {
        {"one deleted, one fewer", {4, 2}, true, {{0, 1}}, true},
        {"one deleted, the count unchanged", {5, 2}, true, {{0, 1}}, false},
        {"deleted from the wrong section", {5, 1}, true, {{0, 1}}, false},
        {"two inserted, two more", {5, 4}, false, {{1, 0}, {1, 1}}, true},
        {"inserted into a section that is not there", {5, 2}, false, {{3, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        rows->counts = {5, 2};
        auto table = makeTable();
        table->reloadData();
        rows->counts = c.countsAfter;
        if (c.deleting) {
            table->deleteRowsAtIndexPaths(c.rows, TableViewRowAnimation::Automatic);
        } else {
            table->insertRowsAtIndexPaths(c.rows, TableViewRowAnimation::Automatic);
        }
        EXPECT_EQ(log.contains("TableView: invalid"), !c.consistent);
        // Whether or not the update was logged as invalid, the table shows the data source's new
        // counts.
        EXPECT_EQ(table->numberOfRowsInSection(0), c.countsAfter[0]);  // reloaded all the same
    }
}

TEST_F(TableViewTest, AReloadWithFewerRowsKeepsTheOffsetWithinTheRowsLeft) {
    // A delegate that writes down, at each scroll, the offset and the rows shown at that moment.
    class Watching : public Rows {
    public:
        std::vector<std::string> scrolls;
        // Writes down the offset and the visible rows at the moment of each scroll callback, which
        // shows the rows were already laid out for the new offset.
        void scrollViewDidScroll(ScrollView& view) override {
            auto& table = static_cast<TableView&>(view);
            const auto shown = table.indexPathsForVisibleRows();
            scrolls.push_back(
                std::to_string(static_cast<int>(view.contentOffset().y)) + ": " +
                (shown.empty() ? "none" : shown.front().description() + ".." + shown.back().description()));
        }
    };
    struct Case {
        int rowsAfter;
        double offset;
        std::vector<IndexPath> shown;
        std::vector<std::string> scrolls;
    };
    // 40 rows of 44 in a 440-high table, scrolled to the end (1320), then reloaded.
    const Case cases[] = {
        {20,
         440,
         {{0, 10}, {0, 11}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {0, 17}, {0, 18}, {0, 19}},
         {"440: 0.10..0.19"}},
        {5, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, {"0: 0.0..0.4"}},
        {0, 0, {}, {"0: none"}},
        {35,
         1100,
         {{0, 25}, {0, 26}, {0, 27}, {0, 28}, {0, 29}, {0, 30}, {0, 31}, {0, 32}, {0, 33}, {0, 34}},
         {"1100: 0.25..0.34"}},
        {40,
         1320,
         {{0, 30}, {0, 31}, {0, 32}, {0, 33}, {0, 34}, {0, 35}, {0, 36}, {0, 37}, {0, 38}, {0, 39}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsAfter);
        auto watching = std::make_shared<Watching>();
        watching->counts = {40};
        auto table = View::make<TableView>(Rect(0, 0, 320, 440), TableViewStyle::Plain);
        table->setDataSource(watching);
        table->setDelegate(watching);
        table->reloadData();
        table->setContentOffset(Point{0, 1320});
        watching->scrolls.clear();

        watching->counts = {c.rowsAfter};
        table->reloadData();
        EXPECT_EQ(table->contentOffset(), (Point{0, c.offset}));
        EXPECT_EQ(table->indexPathsForVisibleRows(), c.shown);
        EXPECT_EQ(static_cast<int>(table->visibleCells().size()), static_cast<int>(c.shown.size()));
        EXPECT_EQ(watching->scrolls, c.scrolls);
    }
}

TEST_F(TableViewTest, ATypedDequeueGivesAQueuedCellOfThatClassOrNothing) {
    auto table = makeTable();
    table->reloadData();
    ASSERT_EQ(rows->cellsMade, 10);
    rows->counts = {2};
    // Ten cells were made for rows 0 to 9; with two rows left, eight of them wait in the reuse
    // queue.
    table->reloadData();  // eight of the ten rows leave: their cells wait in the queue

    auto cell = table->dequeueCell<CountingCell>(kRowIdentifier);
    ASSERT_TRUE(cell);
    // A dequeued cell has already been through prepareForReuse.
    EXPECT_GT(cell->reuses, 0);  // prepared for reuse
    EXPECT_FALSE(table->dequeueCell<CountingCell>("Another"));
    // A queued cell of another class than the one asked for is no answer.
    EXPECT_FALSE(table->dequeueCell<OtherCell>(kRowIdentifier));
}
