#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Automatic };

// Where a table's rows come from. Held weakly by the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // Usually a cell from dequeueReusableCellWithIdentifier, else a new one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    // A section's header and footer titles. A section with a title and no view of the delegate's
    // shows the title in a TableViewHeaderFooterView, kDefaultTitleHeight high unless a height
    // is answered or set.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
    // Editing (swipe to delete): rows are not editable unless answered so.
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// What a table asks and tells beyond its rows. Every method is optional; a height that is not
// answered (std::nullopt) falls back to the table's rowHeight, sectionHeaderHeight or
// sectionFooterHeight. Also the table's scroll view delegate: a screen that follows its tables
// and a plain scroll view derives from this alone and is the delegate of both. Held weakly by the
// table.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    // Asked only for sections whose header (footer) is higher than 0.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
};

// A scroll view of rows in sections, top to bottom: the table header view, then per section its
// header, rows and footer, then the table footer view. Only rows that intersect the part of the
// bounds that can show have cells: the bounds as the views around the table that clip their
// content (scroll views) and its window cut them, so a table as high as its rows inside a scroll
// view has cells only for the rows in view. A cell whose row leaves that part is removed and kept
// for reuse by its identifier. Rows are laid out again at every offset change and layout pass
// (a view around the table that moves or scrolls asks for one), and the row geometry is asked for
// again by reloadData.
//
// In a plain table a section's header view stays pinned at the top of the visible area (below the
// top content inset) while its rows scroll under it, and is pushed up by the end of its section,
// where the next section's header follows; rectForHeaderInSection still answers the header's place
// in the content. Grouped tables scroll their headers with the rows.
//
// Rows named outside the data source's counts (by a caller or a test driver) are logged and
// ignored; so are data source answers that make no sense (negative counts and heights, no cell).
//
// A reload asks the heights of the first kRowsMeasuredAtOnce rows at once; the heights of any
// further rows are asked kRowsMeasuredPerTurn at a time in the loop's later turns, so that a long
// list never holds one turn for long. Until its height is asked, a row is taken to be as high as
// the mean of the rows measured at the reload, and the content size and the places of the rows,
// sections and footer after it follow from that; each answer moves what lies after it, and once
// every height is in they are exact. A row about to show (at an offset, or scrolled to) has its
// height and those of every row before it asked first, so what shows is always exact.
// rectForRowAtIndexPath answers the estimate for a row not measured yet.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr std::size_t kRowsMeasuredAtOnce = 2000;
    static constexpr std::size_t kRowsMeasuredPerTurn = 2000;
    static constexpr double kGroupedSectionSpacing = 10;
    static constexpr double kDefaultTitleHeight = 22;

    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_; }
    // Also the scroll view delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    const std::optional<Color>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> color) { separatorColor_ = color; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // Shown above the first section and below the last, at their own height and the table's width.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Asks the data source and delegate again for everything and lays out the visible rows.
    // Called from inside a data source or delegate answer, it runs once that answer is done.
    void reloadData();
    // The table reloads in full; the animation is accepted for the callers' sake. The row counts
    // must follow the change (see updateRows).
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);

    // A cell that left the table earlier with this identifier, prepared for reuse, or nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, as the cell class the caller makes for this identifier: nullptr when none is
    // queued (or the queued one is of another class, which is dropped), so the caller makes one.
    //
    //     auto cell = tableView.dequeueCell<AppTableViewCell>(kCellIdentifier);
    //     if (!cell) { cell = View::make<AppTableViewCell>(kCellIdentifier); ... }
    template <typename Cell>
    std::shared_ptr<Cell> dequeueCell(const std::string& identifier) {
        return std::dynamic_pointer_cast<Cell>(dequeueReusableCellWithIdentifier(identifier));
    }

    // As counted at the last reload.
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // The cell shown for a row, or nullptr when the row is not visible.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The row under a point in content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    // In content coordinates; an empty rectangle for a row outside the table.
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;

    void selectRowAtIndexPath(IndexPath indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    // The animated flag of the last select or deselect call.
    bool lastSelectionAnimated() const { return lastSelectionAnimated_; }

    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);

    // Test drivers. tapRow selects the row (deselecting the one selected before, with
    // didDeselectRowAtIndexPath) and calls didSelectRowAtIndexPath; nothing when selection is off.
    // swipeDelete commits a delete when the data source says the row can be edited, and answers
    // whether it did.
    void tapRow(IndexPath indexPath);
    bool swipeDelete(IndexPath indexPath);

    // The console's and the screen driver's view of the table: the rows by index, selecting the
    // row of a tapped cell, finding and showing a row.
    // Its header and section views, then a line per row on screen; a row that holds a table of its
    // own shows what it holds instead.
    void describeOnScreen(ScreenDescription& screen) const override;
    std::optional<TapResult> selectRowOfCell(const TableViewCell& cell) override;
    bool hasRow(IndexPath indexPath) const override;
    std::shared_ptr<View> viewForRow(IndexPath indexPath) const override;
    void scrollToRow(IndexPath indexPath) override;
    bool deleteRow(IndexPath indexPath) override { return swipeDelete(indexPath); }
    // A table scrolls up and down whenever scrolling is on.
    bool scrollsUpAndDown() const override { return isScrollEnabled(); }

protected:
    void contentOffsetDidChange() override;
    void layoutSubviews() override;
    std::string descriptionDetails() const override;

private:
    struct SectionGeometry {
        double headerTop = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double footerTop = 0;
        double footerHeight = 0;
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };

    // Reloads after rows were inserted (change +1) or deleted (-1), and logs an error when the
    // data source's counts did not change by as many rows.
    void updateRows(const std::vector<IndexPath>& rows, int change, const char* what);
    bool isValid(IndexPath indexPath) const;
    // Whether a table lies anywhere under the view.
    static bool holdsTable(const View& view);
    // Logs a row outside the table and answers false.
    bool checkRow(IndexPath indexPath, const char* what) const;
    void computeGeometry();
    // The first row whose height is not asked yet and its exact top; section is past the last
    // when every height is in.
    struct MeasureFront {
        std::size_t section = 0;
        std::size_t row = 0;
        double top = 0;
    };
    bool measuring() const { return front_.section < sections_.size(); }
    // Asks the heights of rows from the front on, in order, while fewer than count were asked, the
    // next row starts at or above bottom, or it is not after through; then moves what lies after
    // the new front by what the answers changed, and the content size and extra views with it.
    void measureRows(std::size_t count, double bottom, IndexPath through);
    // Asks the heights of the next kRowsMeasuredPerTurn rows and schedules the next turn's.
    void measureLaterRows();
    void scheduleMeasuring();
    double rowHeightOf(TableViewDelegate* delegate, IndexPath indexPath);
    void placeExtraViews();
    // Where a section's header view shows now: its place in the content, pinned in a plain table.
    Rect shownHeaderFrame(const SectionGeometry& g) const;
    void placeSectionHeaders();
    void layoutVisibleRows();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void forgetSectionViews();
    double answeredHeight(std::optional<double> answer, double fallback, const std::string& what) const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = 0;
    double sectionFooterHeight_ = 0;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    bool allowsSelection_ = true;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;

    std::vector<SectionGeometry> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::set<IndexPath> selected_;
    bool lastSelectionAnimated_ = false;
    bool loaded_ = false;
    // Set while the data source or delegate is being asked; a reload asked for then waits.
    bool busy_ = false;
    bool reloadWaiting_ = false;
    int reloadDepth_ = 0;
    MeasureFront front_;
    ScopedTimer measureTimer_;
};

}  // namespace platform
