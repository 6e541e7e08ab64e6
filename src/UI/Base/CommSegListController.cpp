/*
 * Runs the base of the paged segment screens: a segment bar and a horizontally paging scroll view
 * holding one table per title, both built on first use, with the controller as delegate of the
 * bar, its strip, the paged area and the tables. A tap on the bar scrolls the pages in
 * segmentButChangWithIndex. A swipe moves the slider and strip continuously in scrollViewDidScroll
 * and settles the selection in scrollViewDidEndDecelerating; both paths update currentIndex_ and
 * call requestNews. greatTableView lays the tables into tableScrollview(), and the refresh
 * callbacks act on the table at currentIndex_.
 */
#include "src/UI/Base/CommSegListController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

// Layout uses the device's screen width, not the view's bounds.
double screenWidth() {
    return platform::AppEnvironment::current().device().screenWidth;
}

}  // namespace

CommSegListController::CommSegListController() = default;
CommSegListController::~CommSegListController() = default;

void CommSegListController::viewDidLoad() {
    // The base paints the page "f3f3f3".
    BaseViewController::viewDidLoad();
    // A reloaded view starts with no tables, titles or rows until the subclass refills them and
    // calls greatTableView.
    tableArray_.clear();
    buttonTitleArray_.clear();
    newsListArray_.clear();
}

void CommSegListController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
    // 0 means unset, so a count a subclass set earlier, such as 5 for greatButtonNoScroll with 5
    // titles, is kept.
    if (currentShowButton_ == 0) {
        currentShowButton_ = kDefaultShowButtons;
    }
}

void CommSegListController::swipeBackFromTheFirstPageOnly() {
    auto swipeBack =
        std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(navigationController());
    if (!swipeBack) {
        return;
    }
    // Captured weakly, so the swipe-back rule does not keep the paged area alive; once the area is
    // gone the back swipe is allowed.
    std::weak_ptr<platform::ScrollView> pages = tableScrollview();
    swipeBack->setSwipeBackAllowed(weak_from_this().lock(), [pages] {
        const auto shown = pages.lock();
        return !shown || shown->contentOffset().x <= 0;
    });
}

const std::shared_ptr<RW_Segment_View>& CommSegListController::segmentView() {
    // Built once, so the delegates are set only on the first call.
    if (!segmentView_) {
        segmentView_ = platform::View::make<RW_Segment_View>(
            platform::Rect(0, 0, screenWidth(), RW_Segment_View::kBarHeight));
        // The delegates are set only when a strong reference to the controller can be had here;
        // otherwise the bar is made without them.
        if (auto self = platform::weakSelf(this).lock()) {
            segmentView_->setDelegate(std::weak_ptr<RW_Segment_ViewDelegate>(self));
            segmentView_->buttonScrollview()->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
        }
    }
    return segmentView_;
}

const std::shared_ptr<platform::ScrollView>& CommSegListController::tableScrollview() {
    if (tableScrollview_) {
        return tableScrollview_;
    }
    // Loading the view runs viewDidLoad, which may already make the paged area.
    const double viewHeight = view()->bounds().height();
    if (!tableScrollview_) {
        const double barBottom = segmentView()->frame().maxY();
        // Calling segmentView() here makes the bar if needed. For example, a view 667 high, a bar
        // bottom of 40 and a 44-point navigation bar give 583; a negative result becomes 0.
        const double height =
            std::max(0.0, viewHeight - barBottom - platform::NavigationBar::defaultHeight());
        tableScrollview_ = platform::View::make<platform::ScrollView>(
            platform::Rect(0, RW_Segment_View::kBarHeight, screenWidth(), height));
        // One screen width per page. As delegate, the controller gets the scroll calls that keep
        // the bar in step.
        tableScrollview_->setPagingEnabled(true);
        if (auto self = platform::weakSelf(this).lock()) {
            tableScrollview_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
        }
        tableScrollview_->setBounces(false);
        tableScrollview_->setShowsHorizontalScrollIndicator(false);
        tableScrollview_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    }
    return tableScrollview_;
}

void CommSegListController::greatTableView(const std::vector<std::string>& titles) {
    // A start segment beyond the titles shows the nearest page there is.
    const long long count = static_cast<long long>(titles.size());
    // A negative start index becomes 0, and with no titles the index is 0 and no tables are made.
    currentIndex_ = count == 0 ? 0 : std::clamp(currentIndex_, 0LL, count - 1);

    const auto& pages = tableScrollview();
    const double width = screenWidth();
    const double height = pages->frame().height();
    // Locked once for the loop. Without a strong reference, the tables get no delegate or data
    // source, and the refresh targets bind to an empty weak pointer.
    auto self = platform::weakSelf(this).lock();
    for (long long i = 0; i < count; ++i) {
        auto table = platform::View::make<platform::TableView>(
            platform::Rect(width * static_cast<double>(i), 0, width, height),
            platform::TableViewStyle::Plain);
        table->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
        if (self) {
            table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
            table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
        }
        table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        // Table i sits at x = width * i (with width 375, table 2 is at 750) and carries tag i,
        // which the table answers use to tell segments apart.
        table->setTag(static_cast<int>(i));
        table->setShowsVerticalScrollIndicator(false);
        std::weak_ptr<CommSegListController> weakSelf = self;
        platform::RefreshHeader::attach(*table, {})
            ->setRefreshingTarget(weakSelf, &CommSegListController::headerRereshing);
        platform::RefreshFooter::attach(*table, {})
            ->setRefreshingTarget(weakSelf, &CommSegListController::footerRereshing);
        pages->addSubview(table);
        tableArray_.push_back(table);
        // The start page is shown without animation as soon as its table is added.
        if (i == currentIndex_) {
            pages->setContentOffset(platform::Point(width * static_cast<double>(i), 0));
        }
    }
    // The content is exactly as high as the frame; the scroll callbacks use that equal height to
    // recognise the paged area.
    pages->setContentSize(platform::Size(width * static_cast<double>(buttonTitleArray_.size()), height));
}

platform::TableView* CommSegListController::tableAt(long long index) const {
    // Negative and past-the-end indices give nullptr.
    if (index < 0 || index >= static_cast<long long>(tableArray_.size())) {
        return nullptr;
    }
    return tableArray_[static_cast<std::size_t>(index)].get();
}

void CommSegListController::endRefreshing(platform::TableView& table) {
    if (auto* header = platform::RefreshHeader::of(table)) {
        header->endRefreshing();
    }
    if (auto* footer = platform::RefreshFooter::of(table)) {
        footer->endRefreshing();
    }
}

void CommSegListController::headerRereshing() {
    if (auto* table = tableAt(currentIndex_)) {
        endRefreshing(*table);
    }
}

void CommSegListController::footerRereshing() {
    if (auto* table = tableAt(currentIndex_)) {
        endRefreshing(*table);
    }
}

void CommSegListController::refreshingEnd() {
    // Loops over a copy, so the loop is not disturbed if tableArray_ changes while a refresh state
    // ends.
    const auto tables = tableArray_;
    for (const auto& table : tables) {
        endRefreshing(*table);
    }
}

void CommSegListController::requestNews(long long /*value*/) {}

bool CommSegListController::segmentButChangWithIndex(long long index) {
    auto* table = tableAt(index);
    // An index with no table leaves the pages and currentIndex_ as they are, yet the tap is
    // reported as handled.
    if (table == nullptr) {
        return true;
    }
    tableScrollview()->scrollRectToVisible(table->frame(), true);
    // The new segment is current before the page-change hook runs, as after a swipe.
    currentIndex_ = segmentView()->currentIndex();
    requestNews(0);
    return true;
}

bool CommSegListController::segmentSelectedCurrentButWithIndex(long long /*index*/) {
    // Reports the tap as handled and changes nothing.
    return true;
}

long long CommSegListController::visibleButtons() const {
    // For example, 2 titles with currentShowButton 3 give 2, and 8 titles give 3.
    return std::min(static_cast<long long>(buttonTitleArray_.size()), currentShowButton_);
}

void CommSegListController::scrollViewDidScroll(platform::ScrollView& scrollView) {
    // Only the paged area moves the bar; a table or the bar's own strip scrolling changes nothing.
    if (&scrollView != tableScrollview_.get() || !segmentView_ ||
        scrollView.contentSize().height != scrollView.frame().height()) {
        // The bar must also exist, and the content must be exactly as high as the frame.
        return;
    }
    const long long visible = visibleButtons();
    const double width = screenWidth();
    // Guards the divisions below against zero.
    if (visible <= 0 || width <= 0) {
        return;
    }
    const double n = static_cast<double>(visible);
    const double offset = scrollView.contentOffset().x;

    // One button per page, continuously while the pages move.
    const auto& slider = segmentView_->sliderLine();
    // x is the offset divided by the visible buttons; with 3 visible and offset 750, the slider
    // sits at 250 and keeps its width.
    slider->setFrame(platform::Rect(offset / n, RW_Segment_View::kSliderTop, slider->frame().width(),
                                    RW_Segment_View::kSliderHeight));

    // The strip keeps the selected title second from the left once the pages are past the second.
    const double page = offset / width;
    const double count = static_cast<double>(buttonTitleArray_.size());
    const auto& strip = segmentView_->buttonScrollview();
    if (page < 1) {
        // Before page 1 the strip follows offset / n, but only when it is not already at 0.
        if (strip->contentOffset().x != 0) {
            strip->setContentOffset(platform::Point(offset / n, 0));
        }
    } else if (page > 2 && page <= count - 2) {
        // With width 375, 3 visible, 6 titles and offset 1125 (page 3), the strip goes to 375 -
        // 125 = 250. Between pages 1 and 2, and past count - 2, the strip stays where it is.
        strip->setContentOffset(platform::Point(offset / n - width / n, 0));
    }
}

void CommSegListController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    // Any scroll view whose content height differs from its frame height returns before the
    // selection changes.
    if (scrollView.contentSize().height != scrollView.frame().height()) {
        return;
    }
    const double width = screenWidth();
    if (&scrollView == tableScrollview_.get() && width > 0) {
        // Truncated, so offset 750 over width 375 gives page 2, and a stop part way between pages
        // rounds down.
        const double page = std::trunc(scrollView.contentOffset().x / width);
        if (page >= 0 && page < static_cast<double>(tableArray_.size())) {
            currentIndex_ = static_cast<long long>(page);
            const auto& bar = segmentView();
            bar->changeButtonSelected(currentIndex_);
            const auto& slider = bar->sliderLine();
            const double sliderWidth = slider->frame().width();
            // The slider lands at its own width times the page: width 125 on page 2 gives x 250.
            slider->setFrame(platform::Rect(sliderWidth * page, RW_Segment_View::kSliderTop, sliderWidth,
                                            RW_Segment_View::kSliderHeight));
            requestNews(0);
        }
    }
    // Also reached for a scroll view other than the paged area that passed the height test; it
    // reselects currentIndex_ on the bar.
    if (segmentView_) {
        segmentView_->changeButtonSelected(currentIndex_);
    }
}

int CommSegListController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    // Every table and every section gets the size of newsListArray_.
    return static_cast<int>(newsListArray_.size());
}

std::shared_ptr<platform::TableViewCell> CommSegListController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath /*indexPath*/) {
    // Reuses a cell with kCellIdentifier when the table has one; otherwise makes a default-style
    // cell with that identifier.
    if (auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier)) {
        return cell;
    }
    return platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                         kCellIdentifier);
}

std::optional<double> CommSegListController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                     platform::IndexPath /*indexPath*/) {
    // Every row is 0 high.
    return 0;
}

void CommSegListController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                    platform::IndexPath indexPath) {
    // A tapped row is only scrolled to, with no animation and no preferred position.
    tableView.scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::None, false);
}

}  // namespace marlevo
