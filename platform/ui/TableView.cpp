/*
 * Lays out a scrolling list of sections and rows taken from a data source and delegate, making
 * cells only for the rows in the shown part and recycling them by reuse identifier. reloadData
 * rebuilds each section's geometry: header and footer spans, row tops and row heights. When an app
 * environment exists, only the first kRowsMeasuredAtOnce heights are asked at once and the rest
 * are estimated. Those are measured later, a batch per run-loop turn or on demand as rows come
 * into view, and everything after them is shifted. busy_ guards against re-entry from data-source
 * and delegate answers; a reload asked for meanwhile waits in reloadWaiting_. layoutVisibleRows
 * reconciles visible_ with the rows in view.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ShownRows.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// A section with a title is kDefaultTitleHeight high when no height is set.
double titledHeight(const std::optional<std::string>& title, double setHeight) {
    // A title with no set height gets the default, and a set height wins; with no title the set
    // height stands even at 0, so such a section has no header.
    return title && setHeight <= 0 ? TableView::kDefaultTitleHeight : setHeight;
}

// How often a reload may ask for another one from inside its own answers before it is refused.
constexpr int kMaxNestedReloads = 4;

std::string sectionText(int section) {
    return "section " + std::to_string(section);
}

// The part of the table's bounds, top to bottom, that can show: every view around it that clips
// its content (a scroll view, say) and the window it lies in cut it to what they show. A table as
// high as its rows inside a scroll view (a page of a screen) so shows only the rows in view.
Rect shownPartOf(const TableView& table) {
    const Rect bounds = table.bounds();
    double top = bounds.minY();
    double bottom = bounds.maxY();
    for (const View* around = table.superview(); around != nullptr; around = around->superview()) {
        // Only a root window clips here; a window that has a superview counts like any other view.
        const bool window = around->superview() == nullptr && dynamic_cast<const Window*>(around) != nullptr;
        if (around->clipsToBounds() || window) {
            // Each clipping ancestor's bounds are converted into the table's coordinates and
            // intersected with the range so far.
            const Rect clip = around->convertRectToView(around->bounds(), &table);
            top = std::max(top, clip.minY());
            bottom = std::min(bottom, clip.maxY());
        }
    }
    // A table clipped out entirely can leave top below bottom; the height is then 0.
    return Rect(bounds.x(), top, bounds.width(), std::max(0.0, bottom - top));
}

// The first of count rows for which before(row) is false; before holds for a leading run of rows.
template <typename Before>
std::size_t firstRowNotBefore(std::size_t count, Before before) {
    // Binary search over a leading run: with count 5 and before true for rows 0 to 2, it returns
    // 3; with count 0 it returns 0.
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (before(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Whether a row at top, height high shows in the part from minY to maxY. A row of no height
// counts as shown when its top edge is.
bool rowShows(double top, double height, double minY, double maxY) {
    // A row whose top is exactly maxY does not show. A zero-height row at top 10 shows in the
    // range 10 to 100, but not in 11 to 100.
    return height > 0 ? top < maxY && top + height > minY : top >= minY && top < maxY;
}

}  // namespace

void tablesInsideMayShowOtherRows(View& view, bool itself) {
    if (itself) {
        // Only a table that holds rows has any to lay out again; one not loaded yet loads at its
        // first layout anyway.
        if (auto* table = dynamic_cast<TableView*>(&view);
            table && table->numberOfSections() > 0 && !table->needsLayout()) {
            table->setNeedsLayout();
        }
    }
    // Descendants are always visited, even when the view itself is skipped.
    for (const auto& subview : view.subviews()) {
        tablesInsideMayShowOtherRows(*subview, true);
    }
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    // Grouped tables default to spacing above and below each section; plain tables keep whatever
    // the header declares.
    if (style_ == TableViewStyle::Grouped) {
        sectionHeaderHeight_ = kGroupedSectionSpacing;
        sectionFooterHeight_ = kGroupedSectionSpacing;
    }
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // The same delegate also receives the scroll-view callbacks.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    tableDelegate_ = std::move(delegate);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // The old header is removed only if it is still this table's subview.
    if (tableHeaderView_ && tableHeaderView_->superview() == this) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        addSubview(tableHeaderView_);
    }
    // Row tops start below the header, so a loaded table recomputes them; an unloaded one loads at
    // its first layout.
    if (loaded_) {
        reloadData();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_ && tableFooterView_->superview() == this) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        addSubview(tableFooterView_);
    }
    if (loaded_) {
        reloadData();
    }
}

void TableView::reloadData() {
    // The code that set busy_ runs the waiting reload once it clears the flag.
    if (busy_) {
        reloadWaiting_ = true;
        return;
    }
    // A reload reached again from its own layout nests; past the cap the request is dropped with a
    // warning.
    if (reloadDepth_ >= kMaxNestedReloads) {
        Log::warning("TableView: a reload keeps asking for another reload; ignored");
        return;
    }
    // Answers from the data source or delegate may drop the table's last owner.
    auto keep = weak_from_this().lock();
    ++reloadDepth_;
    busy_ = true;
    // Every visible cell returns to the reuse pool, so the rows laid out below can dequeue them.
    for (const auto& [indexPath, cell] : visible_) {
        enqueue(cell);
    }
    visible_.clear();
    forgetSectionViews();
    computeGeometry();
    // Selections outside the new row counts are dropped.
    std::erase_if(selected_, [this](const IndexPath& p) { return !isValid(p); });
    placeExtraViews();
    loaded_ = true;
    busy_ = false;
    // With fewer rows the offset may lie past the new end: back within the rows left (laying
    // them out) before the rows at the offset are laid out.
    keepOffsetWithinContent();
    layoutVisibleRows();
    // Starts measuring the estimated rows in later turns, if any remain.
    scheduleMeasuring();
    --reloadDepth_;
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    updateRows(rows, +1, "insert");
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    updateRows(rows, -1, "delete");
}

void TableView::updateRows(const std::vector<IndexPath>& rows, int change, const char* what) {
    // Before the first load, or during another update, an insert or delete is just a reload; while
    // busy, that reload waits.
    if (!loaded_ || busy_) {
        reloadData();
        return;
    }
    // The data source must already count the rows as they will be: each section as many more (or
    // fewer) rows as were inserted (deleted) in it. A real table stops the app on a mismatch.
    std::vector<int> expected;
    // Worked example: section 0 has 3 rows and two rows are inserted in it, so 5 are expected, and
    // the data source must answer 5 after the reload.
    for (int section = 0; section < numberOfSections(); ++section) {
        expected.push_back(numberOfRowsInSection(section));
    }
    bool rowsValid = true;
    for (const IndexPath& path : rows) {
        // A path in a missing section marks the update as inconsistent, but the other paths are
        // still counted.
        if (path.section < 0 || path.section >= static_cast<int>(expected.size())) {
            rowsValid = false;
            continue;
        }
        expected[static_cast<std::size_t>(path.section)] += change;
    }
    reloadData();
    // The number of sections must also stay the same.
    bool consistent = rowsValid && numberOfSections() == static_cast<int>(expected.size());
    for (int section = 0; consistent && section < numberOfSections(); ++section) {
        consistent = numberOfRowsInSection(section) == expected[static_cast<std::size_t>(section)];
    }
    if (!consistent) {
        Log::error(std::string("TableView: invalid ") + what + " of " + std::to_string(rows.size()) +
                   " rows: the data source's row counts do not follow it");
    }
}

// Reloading particular rows reloads the whole table; the animation is ignored.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    reloadData();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto found = reusePool_.find(identifier);
    // Returns nullptr when no pooled cell has that identifier, so the caller has to make a new
    // one.
    if (found == reusePool_.end() || found->second.empty()) {
        return nullptr;
    }
    std::shared_ptr<TableViewCell> cell = std::move(found->second.back());
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        Log::warning("TableView: no " + sectionText(section) + " among " +
                     std::to_string(numberOfSections()));
        return 0;
    }
    // Counts come from the geometry of the last reload; the data source is not asked again.
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].rowTops.size());
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    if (!checkRow(indexPath, "cell asked for")) {
        return nullptr;
    }
    auto found = visible_.find(indexPath);
    // A valid row that is off screen has no cell and gives nullptr.
    return found == visible_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    // visible_ is ordered by index path, so cells come out in row order.
    for (const auto& [indexPath, cell] : visible_) {
        out.push_back(cell);
    }
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [indexPath, cell] : visible_) {
        out.push_back(indexPath);
    }
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [indexPath, shown] : visible_) {
        if (shown.get() == &cell) {
            return indexPath;
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    if (point.x < 0 || point.x >= bounds().width()) {
        return std::nullopt;
    }
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const SectionGeometry& g = sections_[s];
        // Rows lie top to bottom: the first whose bottom is below the point is the only candidate
        // (rows of no height hold no point).
        std::size_t r = firstRowNotBefore(
            g.rowTops.size(), [&](std::size_t row) { return g.rowTops[row] + g.rowHeights[row] <= point.y; });
        // Worked example: rows at 0, 44 and 88, each 44 high, and y = 50. The first row ending
        // below 50 is row 1, and 44 ≤ 50 < 88 holds, so row 1 is the answer. Zero-height rows fail
        // the test.
        for (; r < g.rowTops.size() && g.rowTops[r] <= point.y; ++r) {
            if (point.y >= g.rowTops[r] && point.y < g.rowTops[r] + g.rowHeights[r]) {
                return IndexPath{static_cast<int>(s), static_cast<int>(r)};
            }
        }
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    if (!checkRow(indexPath, "rectangle asked for")) {
        return Rect{};
    }
    const SectionGeometry& g = sections_[static_cast<std::size_t>(indexPath.section)];
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Row rectangles always span the table's full width.
    return Rect(0, g.rowTops[row], bounds().width(), g.rowHeights[row]);
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        Log::warning("TableView: header of a missing " + sectionText(section));
        return Rect{};
    }
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.headerTop, bounds().width(), g.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        Log::warning("TableView: footer of a missing " + sectionText(section));
        return Rect{};
    }
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.footerTop, bounds().width(), g.footerHeight);
}

void TableView::selectRowAtIndexPath(IndexPath indexPath, bool animated, TableViewScrollPosition position) {
    if (!checkRow(indexPath, "selected")) {
        return;
    }
    // Only the new row stays selected; other visible cells are cleared with the same animation.
    for (const IndexPath& previous : selected_) {
        if (auto cell = visible_.find(previous); cell != visible_.end() && previous != indexPath) {
            cell->second->setSelected(false, animated);
        }
    }
    selected_ = {indexPath};
    lastSelectionAnimated_ = animated;
    if (auto cell = visible_.find(indexPath); cell != visible_.end()) {
        cell->second->setSelected(true, animated);
    }
    // With None, only the selection changes and nothing scrolls.
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(indexPath, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool animated) {
    if (!checkRow(indexPath, "deselected")) {
        return;
    }
    selected_.erase(indexPath);
    lastSelectionAnimated_ = animated;
    if (auto cell = visible_.find(indexPath); cell != visible_.end()) {
        cell->second->setSelected(false, animated);
    }
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) {
        return std::nullopt;
    }
    return *selected_.begin();
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated) {
    if (!checkRow(indexPath, "scrolled to")) {
        return;
    }
    // Measures every estimated row up to and including the target, so the scroll uses its real
    // rectangle. A count of 0 and a bottom of minus infinity stop the measuring right after the
    // target.
    if (!busy_) {
        auto keep = weak_from_this().lock();
        busy_ = true;
        measureRows(0, -std::numeric_limits<double>::infinity(), indexPath);
        busy_ = false;
        // A reload asked for during measuring runs now and may remove the row, so the row is
        // checked again.
        if (reloadWaiting_) {
            reloadWaiting_ = false;
            reloadData();
            if (!checkRow(indexPath, "scrolled to")) {
                return;
            }
        }
    }
    const Rect rect = rectForRowAtIndexPath(indexPath);
    const double height = bounds().height();
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::None:
            scrollRectToVisible(rect, animated);
            return;
        case TableViewScrollPosition::Top:
            y = rect.minY();
            break;
        case TableViewScrollPosition::Middle:
            // Worked example: a row at y 440 that is 44 high in a table 400 high gives an offset
            // of 462 - 200 = 262.
            y = rect.midY() - height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = rect.maxY() - height;
            break;
    }
    // Clamped, so a row near the end cannot be scrolled past the last offset.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(Point{contentOffset().x, y}, animated);
}

void TableView::tapRow(IndexPath indexPath) {
    if (!checkRow(indexPath, "tapped") || !allowsSelection_) {
        return;
    }
    auto keep = weak_from_this().lock();
    // A copy, because deselectRowAtIndexPath edits selected_ while the loop runs.
    const std::set<IndexPath> previous = selected_;
    for (const IndexPath& p : previous) {
        if (p == indexPath) {
            continue;
        }
        // The delegate hears about each dropped row before it hears didSelect.
        deselectRowAtIndexPath(p, false);
        if (auto delegate = tableDelegate_.lock()) {
            delegate->didDeselectRowAtIndexPath(*this, p);
        }
    }
    selected_ = {indexPath};
    // Selection by tap is never animated.
    lastSelectionAnimated_ = false;
    if (auto cell = visible_.find(indexPath); cell != visible_.end()) {
        cell->second->setSelected(true, false);
    }
    if (auto delegate = tableDelegate_.lock()) {
        delegate->didSelectRowAtIndexPath(*this, indexPath);
    }
}

bool TableView::swipeDelete(IndexPath indexPath) {
    if (!checkRow(indexPath, "swiped")) {
        return false;
    }
    auto keep = weak_from_this().lock();
    auto dataSource = dataSource_.lock();
    // Deletes only rows the data source lets be edited; commitEditingStyle has to update the model
    // and the table itself.
    if (!dataSource || !dataSource->canEditRowAtIndexPath(*this, indexPath)) {
        return false;
    }
    dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
    return true;
}

void TableView::contentOffsetDidChange() {
    // Each scroll re-pins plain headers and brings cells in and out.
    if (loaded_) {
        placeSectionHeaders();
        layoutVisibleRows();
    }
}

void TableView::layoutSubviews() {
    // The first layout loads the table; reloadData lays out the rows itself.
    if (!loaded_) {
        reloadData();
        return;
    }
    // The content width follows the bounds; the content height comes from the geometry.
    setContentSize(Size{bounds().width(), contentSize().height});
    placeExtraViews();
    layoutVisibleRows();
}

std::string TableView::descriptionDetails() const {
    int rows = 0;
    for (const auto& g : sections_) {
        rows += static_cast<int>(g.rowTops.size());
    }
    return ScrollView::descriptionDetails() + " sections " + std::to_string(sections_.size()) + " rows " +
           std::to_string(rows);
}

bool TableView::isValid(IndexPath indexPath) const {
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row <
               static_cast<int>(sections_[static_cast<std::size_t>(indexPath.section)].rowTops.size());
}

bool TableView::checkRow(IndexPath indexPath, const char* what) const {
    if (isValid(indexPath)) {
        return true;
    }
    std::string counts;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        // Builds a list of row counts such as "3, 0, 5" for the warning.
        counts += (s == 0 ? "" : ", ") + std::to_string(sections_[s].rowTops.size());
    }
    Log::warning("TableView: row " + indexPath.description() + " " + what +
                 " is outside the table (rows per section: " + (counts.empty() ? "none" : counts) + ")");
    return false;
}

double TableView::answeredHeight(std::optional<double> answer, double fallback,
                                 const std::string& what) const {
    const double height = answer.value_or(fallback);
    // NaN, infinite and negative heights all become 0, with a warning.
    if (!std::isfinite(height) || height < 0) {
        Log::warning("TableView: height of " + what + " is not a size; 0 used");
        return 0;
    }
    return height;
}

double TableView::rowHeightOf(TableViewDelegate* delegate, IndexPath indexPath) {
    const std::optional<double> answer =
        delegate ? delegate->heightForRowAtIndexPath(*this, indexPath) : std::nullopt;
    // On the common path, valid heights skip building the row's description.
    const double wanted = answer.value_or(rowHeight_);
    // The row's name is only made for the warning about a height that is not one.
    return std::isfinite(wanted) && wanted >= 0
               ? wanted
               : answeredHeight(answer, rowHeight_, "row " + indexPath.description());
}

void TableView::computeGeometry() {
    sections_.clear();
    // A pending measuring turn would work on the old geometry.
    measureTimer_.cancel();
    // No row is left to measure until the budget runs out (the front lies past every section).
    front_ = MeasureFront{std::numeric_limits<std::size_t>::max(), 0, 0};
    // Without a loop to ask the rest in later turns, every height is asked now.
    const std::size_t rowsAtOnce =
        AppEnvironment::exists() ? kRowsMeasuredAtOnce : std::numeric_limits<std::size_t>::max();
    std::size_t measured = 0;
    double measuredHeight = 0;
    bool estimating = false;
    double estimate = rowHeight_;
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    int sectionCount = dataSource ? dataSource->numberOfSectionsInTableView(*this) : 0;
    if (sectionCount < 0) {
        Log::warning("TableView: the data source counts " + std::to_string(sectionCount) +
                     " sections; 0 used");
        sectionCount = 0;
    }
    // Sections start below the table header's current height.
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (int s = 0; s < sectionCount; ++s) {
        SectionGeometry g;
        g.headerTop = y;
        const auto headerTitle = dataSource->titleForHeaderInSection(*this, s);
        g.headerHeight = answeredHeight(
            delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt,
            titledHeight(headerTitle, sectionHeaderHeight_), "the header of " + sectionText(s));
        y += g.headerHeight;
        int rows = dataSource->numberOfRowsInSection(*this, s);
        if (rows < 0) {
            Log::warning("TableView: the data source counts " + std::to_string(rows) + " rows in " +
                         sectionText(s) + "; 0 used");
            rows = 0;
        }
        g.rowTops.reserve(static_cast<std::size_t>(rows));
        g.rowHeights.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            // Once rowsAtOnce heights have been asked, the front moves to this row, and every
            // later row gets the average height: 100 rows totalling 5000 give 50 each, and with
            // none measured the default row height is used.
            if (measured == rowsAtOnce && !estimating) {
                // The rest is estimated from the rows measured so far and asked in later turns.
                front_ = MeasureFront{static_cast<std::size_t>(s), static_cast<std::size_t>(r), y};
                estimating = true;
                estimate = measured > 0 ? measuredHeight / static_cast<double>(measured) : rowHeight_;
            }
            const double height = estimating ? estimate : rowHeightOf(delegate.get(), IndexPath{s, r});
            if (!estimating) {
                ++measured;
                measuredHeight += height;
            }
            g.rowTops.push_back(y);
            g.rowHeights.push_back(height);
            y += height;
        }
        g.footerTop = y;
        const auto footerTitle = dataSource->titleForFooterInSection(*this, s);
        g.footerHeight = answeredHeight(
            delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt,
            titledHeight(footerTitle, sectionFooterHeight_), "the footer of " + sectionText(s));
        y += g.footerHeight;
        // Section views are asked for only when the span has height. A delegate's view wins over a
        // titled default view.
        if (delegate && g.headerHeight > 0) {
            g.headerView = delegate->viewForHeaderInSection(*this, s);
        }
        if (delegate && g.footerHeight > 0) {
            g.footerView = delegate->viewForFooterInSection(*this, s);
        }
        if (!g.headerView && headerTitle && g.headerHeight > 0) {
            g.headerView = View::make<TableViewHeaderFooterView>(*headerTitle);
        }
        if (!g.footerView && footerTitle && g.footerHeight > 0) {
            g.footerView = View::make<TableViewHeaderFooterView>(*footerTitle);
        }
        sections_.push_back(std::move(g));
    }
    if (tableFooterView_) {
        y += tableFooterView_->frame().height();
    }
    // The offset is brought within the new rows once the reload has placed them.
    setContentSizeKeepingOffset(Size{bounds().width(), y});
}

// Resumes at front_, asking real heights in order and rewriting tops. It stops only when all three
// conditions hold: count rows have been asked, y is past bottom, and the row lies beyond through.
// An index path of {-1, -1} puts no limit on the row.
void TableView::measureRows(std::size_t count, double bottom, IndexPath through) {
    if (!measuring()) {
        return;
    }
    auto delegate = tableDelegate_.lock();
    std::size_t s = front_.section;
    std::size_t r = front_.row;
    double y = front_.top;
    std::size_t asked = 0;
    // The same sums in the same order as a reload that asks every height at once.
    while (s < sections_.size()) {
        SectionGeometry& g = sections_[s];
        if (r < g.rowTops.size()) {
            const IndexPath indexPath{static_cast<int>(s), static_cast<int>(r)};
            if (asked >= count && y > bottom && through < indexPath) {
                break;
            }
            const double height = rowHeightOf(delegate.get(), indexPath);
            g.rowTops[r] = y;
            g.rowHeights[r] = height;
            y += height;
            ++r;
            ++asked;
            continue;
        }
        // At the end of a section, the footer is placed and then the next section's header.
        g.footerTop = y;
        y += g.footerHeight;
        ++s;
        r = 0;
        if (s < sections_.size()) {
            sections_[s].headerTop = y;
            y += sections_[s].headerHeight;
        }
    }
    // Nothing was measured, so the geometry and content size stay as they are.
    if (s == front_.section && r == front_.row) {
        return;
    }
    // With every row measured, the content ends at y plus the table footer.
    double contentHeight = y + (tableFooterView_ ? tableFooterView_->frame().height() : 0);
    if (s < sections_.size()) {
        // What follows the new front keeps its estimated heights, moved by what the answers changed.
        const double shift = y - sections_[s].rowTops[r];
        SectionGeometry& g = sections_[s];
        for (std::size_t row = r; row < g.rowTops.size(); ++row) {
            g.rowTops[row] += shift;
        }
        g.footerTop += shift;
        for (std::size_t later = s + 1; later < sections_.size(); ++later) {
            SectionGeometry& next = sections_[later];
            next.headerTop += shift;
            for (double& top : next.rowTops) {
                top += shift;
            }
            next.footerTop += shift;
        }
        contentHeight = contentSize().height + shift;
    }
    front_ = MeasureFront{s, r, y};
    setContentSizeKeepingOffset(Size{bounds().width(), contentHeight});
    // Headers, footers and the table footer follow the moved tops.
    placeExtraViews();
}

void TableView::scheduleMeasuring() {
    if (measuring()) {
        // A delay of 0 runs in the next loop turn; the timer is kept so computeGeometry can cancel
        // it.
        measureTimer_ = AppEnvironment::current().mainLoop().after(
            0, bindWeak(this, [](TableView& self) { self.measureLaterRows(); }));
    }
}

void TableView::measureLaterRows() {
    // Tries again next turn rather than measuring in the middle of other work.
    if (busy_) {
        scheduleMeasuring();
        return;
    }
    auto keep = weak_from_this().lock();
    busy_ = true;
    measureRows(kRowsMeasuredPerTurn, -std::numeric_limits<double>::infinity(), IndexPath{-1, -1});
    busy_ = false;
    if (reloadWaiting_) {
        reloadWaiting_ = false;
        reloadData();
        return;
    }
    // Reschedules itself until no estimated row remains.
    scheduleMeasuring();
}

void TableView::placeExtraViews() {
    const double width = bounds().width();
    if (tableHeaderView_) {
        tableHeaderView_->setFrame(Rect(0, 0, width, tableHeaderView_->frame().height()));
    }
    if (tableFooterView_) {
        const double height = tableFooterView_->frame().height();
        // The table footer sits at the end of the content.
        tableFooterView_->setFrame(Rect(0, contentSize().height - height, width, height));
    }
    for (const SectionGeometry& g : sections_) {
        if (g.headerView) {
            g.headerView->setFrame(shownHeaderFrame(g));
            if (g.headerView->superview() != this) {
                addSubview(g.headerView);
            }
        }
        if (g.footerView) {
            g.footerView->setFrame(Rect(0, g.footerTop, width, g.footerHeight));
            if (g.footerView->superview() != this) {
                addSubview(g.footerView);
            }
        }
    }
}

Rect TableView::shownHeaderFrame(const SectionGeometry& g) const {
    double top = g.headerTop;
    if (style_ == TableViewStyle::Plain) {
        const double visibleTop = contentOffset().y + contentInset().top;
        const double sectionEnd = g.footerTop + g.footerHeight;
        // In a plain table the header sticks to the top of the visible area until the section's
        // end pushes it up. For a header 20 high and a section ending at 300: offset 100 puts it
        // at 100, and offset 290 puts it at min(290, 280) = 280.
        top = std::max(g.headerTop, std::min(visibleTop, sectionEnd - g.headerHeight));
    }
    return Rect(0, top, bounds().width(), g.headerHeight);
}

void TableView::placeSectionHeaders() {
    // Grouped headers scroll with the content, so only plain ones move when the offset changes.
    if (style_ != TableViewStyle::Plain) {
        return;
    }
    for (const SectionGeometry& g : sections_) {
        if (g.headerView && g.headerView->superview() == this) {
            g.headerView->setFrame(shownHeaderFrame(g));
        }
    }
}

void TableView::forgetSectionViews() {
    for (const SectionGeometry& g : sections_) {
        // Removes the views from the table only; computeGeometry then replaces sections_.
        for (const auto& view : {g.headerView, g.footerView}) {
            if (view && view->superview() == this) {
                view->removeFromSuperview();
            }
        }
    }
}

void TableView::layoutVisibleRows() {
    // Re-entry from answers given during layout is ignored; the outer call lays out again at its
    // end if the table moved.
    if (busy_) {
        return;
    }
    auto keep = weak_from_this().lock();
    busy_ = true;
    if (measuring()) {
        // Rows about to show are measured first, with every row before them; the content may
        // end above the offset then.
        measureRows(0, shownPartOf(*this).maxY(), IndexPath{-1, -1});
        keepOffsetWithinContent();
    }
    const Rect visible = bounds();
    const Rect shownPart = shownPartOf(*this);
    const double width = visible.width();
    const double minY = shownPart.minY();
    const double maxY = shownPart.maxY();

    // Rows lie top to bottom: from the first row that ends below the top of the part shown (or
    // starts at it), up to the first that starts below its bottom.
    std::vector<std::pair<IndexPath, Rect>> wanted;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const SectionGeometry& g = sections_[s];
        std::size_t r = firstRowNotBefore(g.rowTops.size(), [&](std::size_t row) {
            const double bottom = g.rowTops[row] + g.rowHeights[row];
            // A row ending exactly at minY counts as before it unless it has zero height, so the
            // rule matches rowShows.
            return bottom < minY || (bottom == minY && g.rowHeights[row] > 0);
        });
        // Stops at the first row that starts past the bottom.
        for (; r < g.rowTops.size() && g.rowTops[r] <= maxY; ++r) {
            if (rowShows(g.rowTops[r], g.rowHeights[r], minY, maxY)) {
                wanted.emplace_back(IndexPath{static_cast<int>(s), static_cast<int>(r)},
                                    Rect(0, g.rowTops[r], width, g.rowHeights[r]));
            }
        }
    }

    // Rows that left give their cells back before new rows ask for cells.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // wanted was built section by section and row by row, so it is sorted for the binary
        // search.
        const bool stays = std::binary_search(wanted.begin(), wanted.end(), *it,
                                              [](const auto& a, const auto& b) { return a.first < b.first; });
        if (stays) {
            ++it;
        } else {
            // Cells leaving the view go to the pool before the data source is asked, so it can
            // dequeue them.
            enqueue(it->second);
            it = visible_.erase(it);
        }
    }

    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    for (const auto& [indexPath, rect] : wanted) {
        if (auto shown = visible_.find(indexPath); shown != visible_.end()) {
            shown->second->setFrame(rect);
            continue;
        }
        if (!dataSource) {
            // Without a data source no new cells can be made, and the loop stops.
            break;
        }
        std::shared_ptr<TableViewCell> cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
        if (!cell) {
            Log::warning("TableView: the data source gave no cell for row " + indexPath.description());
            continue;
        }
        // A cell already placed for another row is refused, not moved.
        if (indexPathForCell(*cell)) {
            Log::warning("TableView: the data source gave row " + indexPath.description() +
                         " a cell already shown for another row; ignored");
            continue;
        }
        if (auto pool = reusePool_.find(cell->reuseIdentifier()); pool != reusePool_.end()) {
            // A cell handed back without being dequeued is taken out of the pool, so it is not
            // given out twice.
            std::erase(pool->second, cell);
        }
        cell->setFrame(rect);
        // Cells stay the first subviews, in row order, under headers and refresh controls.
        insertSubview(
            cell, static_cast<std::size_t>(std::distance(visible_.begin(), visible_.lower_bound(indexPath))));
        // Restores the row's selection state without animation.
        cell->setSelected(selected_.contains(indexPath), false);
        visible_[indexPath] = cell;
        if (delegate) {
            delegate->willDisplayCell(*this, *cell, indexPath);
        }
    }
    busy_ = false;

    // The waiting reload runs now; otherwise, if an answer changed the bounds or the shown part,
    // the rows are laid out again.
    if (reloadWaiting_) {
        reloadWaiting_ = false;
        reloadData();
    } else if (bounds() != visible || shownPartOf(*this) != shownPart) {
        // An answer moved the table; lay out what is visible now.
        layoutVisibleRows();
    }
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // Cells with no reuse identifier are dropped rather than pooled.
    if (!cell->reuseIdentifier().empty()) {
        reusePool_[cell->reuseIdentifier()].push_back(cell);
    }
}

// Searches descendants only, not the view itself.
bool TableView::holdsTable(const View& view) {
    for (const auto& subview : view.subviews()) {
        if (dynamic_cast<const TableView*>(subview.get()) != nullptr || holdsTable(*subview)) {
            return true;
        }
    }
    return false;
}

void TableView::describeOnScreen(ScreenDescription& screen) const {
    // A table paged out of sight (beside the page shown) shows nothing.
    if (!screen.shows(*this)) {
        return;
    }
    // The header, footer and section views first, then the rows in order.
    std::set<const View*> cells;
    for (const auto& [path, cell] : visible_) {
        cells.insert(cell.get());
    }
    for (const auto& subview : subviews()) {
        if (cells.count(subview.get()) == 0) {
            screen.describe(*subview);
        }
    }
    // Rows are numbered "section.row" only when there is more than one section.
    const bool sections = numberOfSections() > 1;
    // Only rows with cells can show; the rows between them are counted, not looked at.
    std::vector<int> sectionStarts;
    int total = 0;
    for (int section = 0; section < numberOfSections(); ++section) {
        sectionStarts.push_back(total);
        total += numberOfRowsInSection(section);
    }
    int before = 0;
    int after = 0;
    int next = 0;  // the first row (counted over all sections) not looked at yet
    bool seenShown = false;
    std::vector<std::string> rows;
    for (const auto& [path, cell] : visible_) {
        // The row's flat index: with sections of 3 and 5 rows, row 1.2 is 3 + 2 = 5.
        const int index = sectionStarts[static_cast<std::size_t>(path.section)] + path.row;
        (seenShown ? after : before) += index - next;
        next = index + 1;
        const int section = path.section;
        const int row = path.row;
        // A row that holds lists of its own (pages of tables, say) is not one line: its lists
        // show their own rows.
        if (ScreenDescription::isShown(*cell) && holdsTable(*cell)) {
            for (auto& line : rows) {
                screen.line(std::move(line));
            }
            rows.clear();
            screen.describeSubviews(*cell);
            continue;
        }
        if (!ScreenDescription::isShown(*cell) || !screen.shows(*cell)) {
            (seenShown ? after : before) += 1;
            continue;
        }
        seenShown = true;
        // Hidden rows between shown ones are not reported; only those after the last shown row
        // count as below.
        after = 0;
        std::vector<std::string> texts;
        cell->describeInRow(texts);
        const std::string number =
            sections ? std::to_string(section) + "." + std::to_string(row) : std::to_string(row);
        rows.push_back("  " + number + "  " + ScreenDescription::joined(texts, "  "));
    }
    (seenShown ? after : before) += total - next;
    auto count = [](int hidden) {
        return std::to_string(hidden) + (hidden == 1 ? " more row" : " more rows");
    };
    // A table none of whose rows is on screen (a page scrolled out of a paged view) says nothing.
    if (before > 0 && seenShown) {
        screen.line("  (" + count(before) + " above)");
    }
    for (auto& row : rows) {
        screen.line(std::move(row));
    }
    if (after > 0 && seenShown) {
        screen.line("  (" + count(after) + " below)");
    }
}

// A cell that shows no row of this table is not handled here.
std::optional<TapResult> TableView::selectRowOfCell(const TableViewCell& cell) {
    const auto row = indexPathForCell(cell);
    if (!row) {
        return std::nullopt;
    }
    if (!allowsSelection()) {
        return TapResult{false, "the table does not allow selection"};
    }
    tapRow(*row);
    return TapResult{true, {}};
}

bool TableView::hasRow(IndexPath indexPath) const {
    // Checks the section first, so numberOfRowsInSection is never asked about a missing one.
    return indexPath.section >= 0 && indexPath.row >= 0 && indexPath.section < numberOfSections() &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

std::shared_ptr<View> TableView::viewForRow(IndexPath indexPath) const {
    return cellForRowAtIndexPath(indexPath);
}

void TableView::scrollToRow(IndexPath indexPath) {
    // Centres the row within the table itself first; an invalid row is logged there and nothing
    // more happens.
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::Middle, false);
    if (!isValid(indexPath)) {
        return;
    }
    // A table as high as its rows (a page of a screen) is scrolled by the views around it: each
    // that scrolls brings the row into its bounds, from the nearest out.
    const Rect row = rectForRowAtIndexPath(indexPath);
    for (View* around = superview(); around != nullptr; around = around->superview()) {
        // Recomputed after each ancestor scrolls, and the walk stops once the whole row shows.
        const Rect shown = shownPartOf(*this);
        if (row.minY() >= shown.minY() && row.maxY() <= shown.maxY()) {
            return;
        }
        if (auto* scroll = dynamic_cast<ScrollView*>(around)) {
            const Rect there = convertRectToView(row, scroll);
            const Rect bounds = scroll->bounds();
            // Keeps the scroll view's horizontal position and brings only the row's vertical span
            // into view.
            scroll->scrollRectToVisible(Rect(bounds.x(), there.y(), bounds.width(), there.height()), false);
        }
    }
}

}  // namespace platform
