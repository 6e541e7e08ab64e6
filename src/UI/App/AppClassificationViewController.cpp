/*
 * Runs a four-page lists screen: three server-loaded app lists, each with its own table, and a
 * fourth page that holds the area-or-trade chooser's view. Each list Segment holds its rows, a
 * mayHaveMore flag and a generation counter. requestAPPListRequest sends KVR3105 with a start
 * position, and takeReply accepts a page only if no newer load has started and the page still
 * follows the rows held. The page changes when the segment bar is tapped or a swipe settles, and
 * showSegment then either loads an empty list or reloads its table. Row taps and cell callbacks
 * open app details or trade results, and a chooser pick opens search results.
 */
#include "src/UI/App/AppClassificationViewController.h"

#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/Model/AppListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// Per segment, in order: the button title, the navigation title, the type sent to the server, and
// the cell reuse identifier. The chooser page has no type or identifier because it loads no list
// here.
struct ListsSegmentLook {
    const char* button;
    const char* title;
    const char* type;
    const char* identifier;
};
constexpr ListsSegmentLook kListsSegments[] = {
    {"推荐", "推荐应用", "1", "APPRecommendTableViewCell"},
    {"排名", "排名应用", "2", "APPRankingTableViewCell"},
    {"最新", "最新应用", "3", "APPNewestTableViewCell"},
    {"分类", "分类应用", nullptr, nullptr},
};
constexpr long long kListsShowButtons = 4;
constexpr double kListsNavigationBarHeight = 64;
constexpr double kListsOldNavigationBarHeight = 44;
constexpr int kListsFullScreenMajorVersion = 7;

double listsScreenWidth() {
    return platform::AppEnvironment::current().device().screenWidth;
}

}  // namespace

// Returns null for the chooser page and for any index out of range, and callers take null to mean
// there is no list to load.
AppClassificationViewController::Segment* AppClassificationViewController::segmentAt(long long index) {
    if (index < 0 || index >= kListSegments) {
        return nullptr;
    }
    return &segments_[static_cast<std::size_t>(index)];
}

// Called with a table's tag, so it relies on each list table's tag being its segment index.
const AppClassificationViewController::Rows* AppClassificationViewController::rowsOf(
    long long segment) const {
    if (segment < 0 || segment >= kListSegments) {
        return nullptr;
    }
    return &segments_[static_cast<std::size_t>(segment)].rows;
}

bool AppClassificationViewController::mayHaveMore(long long segment) const {
    return segment >= 0 && segment < kListSegments &&
           segments_[static_cast<std::size_t>(segment)].mayHaveMore;
}

// Both the controller and the segment bar receive the same titles before the pages are built.
void AppClassificationViewController::viewDidLoad() {
    CommSegListController::viewDidLoad();
    setNavigationTitle();
    addBackNavItem();
    std::vector<std::string> titles;
    for (const auto& segment : kListsSegments) {
        titles.emplace_back(segment.button);
    }
    setButtonTitleArray(titles);
    const auto& bar = segmentView();
    bar->setCurrentIndex(currentIndex());
    bar->setButtonTitleArray(titles);
    bar->greatButtonNoScroll(titles);
    setCurrentShowButton(kListsShowButtons);
    view()->addSubview(bar);
    appTableView(titles);
    view()->addSubview(tableScrollview());
}

void AppClassificationViewController::appTableView(const std::vector<std::string>& titles) {
    // Keeps a stored index inside the pages. With four titles, 9 becomes 3 and −1 becomes 0.
    const long long start = std::clamp(currentIndex(), 0LL, static_cast<long long>(titles.size()) - 1);
    // The base makes the three list tables; the chooser is the fourth page.
    greatTableView(std::vector<std::string>(titles.begin(), titles.begin() + kListSegments));
    setCurrentIndex(start);

    const auto& pages = tableScrollview();
    const double width = listsScreenWidth();
    const double height = pages->frame().height();
    const double bar =
        platform::AppEnvironment::current().device().systemMajorVersion() >= kListsFullScreenMajorVersion
            ? kListsNavigationBarHeight
            : kListsOldNavigationBarHeight;
    // The chooser's view fills the chooser page. Its height includes the bar height, so a
    // 400-point page on version 7 or later gives 464.
    classificationView_ = platform::ViewController::make<AppAreaOrTradeViewController>(appOrsearchOfType_);
    const auto& chooserView = classificationView_->view();
    chooserView->setFrame(platform::Rect(width * kClassificationSegment, 0, width, height + bar));
    classificationView_->setDelegate(
        std::weak_ptr<AppAreaOrTradeViewControllerDelegate>(platform::weakSelf(this)));
    // The tab index is set before initButtonTitleWithArray, because the chooser's type-1 path
    // selects and loads the current tab inside that call.
    classificationView_->setCurrentButtonIndex(areaOrTradeBtnIndex_);
    classificationView_->initButtonTitleWithArray(
        {AppAreaOrTradeViewController::kAreaTitle, AppAreaOrTradeViewController::kTradeTitle});
    pages->addSubview(chooserView);
    pages->setContentOffset(platform::Point(width * static_cast<double>(start), 0));
    // The content is one screen width per title, so four titles on a 320-point screen give a width
    // of 1280.
    pages->setContentSize(platform::Size(width * static_cast<double>(titles.size()), height));
}

void AppClassificationViewController::viewWillAppear(bool animated) {
    CommSegListController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void AppClassificationViewController::viewDidAppear(bool animated) {
    CommSegListController::viewDidAppear(animated);
    // Each appearance allows paging again and reloads the current list from its first row.
    if (auto* segment = segmentAt(currentIndex())) {
        segment->mayHaveMore = true;
    }
    judgeRequestTypeWithTable();
    // Begins a page view for this screen; viewDidDisappear ends it with the same name.
    PageView::begin(kPageViewName, *this);
    swipeBackFromTheFirstPageOnly();
}

void AppClassificationViewController::viewDidDisappear(bool animated) {
    CommSegListController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void AppClassificationViewController::setNavigationTitle() {
    const long long index = currentIndex();
    // Titles outside the table leave the current title unchanged.
    if (index >= 0 && index < static_cast<long long>(std::size(kListsSegments))) {
        setTitle(kListsSegments[index].title);
    }
}

void AppClassificationViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void AppClassificationViewController::judgeRequestTypeWithTable() {
    // Only list pages load here; the chooser loads its own lists.
    if (segmentAt(currentIndex()) != nullptr) {
        requestAPPListRequest(currentIndex(), 0);
    }
}

void AppClassificationViewController::headerRereshing() {
    if (auto* segment = segmentAt(currentIndex())) {
        segment->mayHaveMore = true;
        requestAPPListRequest(currentIndex(), 0);
    } else {
        // Pulling down on the chooser page only ends the refresh.
        refreshingEnd();
    }
}

void AppClassificationViewController::footerRereshing() {
    auto* segment = segmentAt(currentIndex());
    if (segment == nullptr) {
        return;
    }
    const std::size_t held = segment->rows.size();
    // The next page is loaded only when the rows held are a whole number of pages and the last
    // reply was full. A short last page leaves a remainder, and paging stops there. With no rows
    // held, this loads from 0, which starts a new generation.
    if (held % kPageSize == 0 && segment->mayHaveMore) {
        requestAPPListRequest(currentIndex(), held);
    } else {
        refreshingEnd();
    }
}

void AppClassificationViewController::requestAPPListRequest(long long index, std::size_t start) {
    Segment* segment = segmentAt(index);
    if (segment == nullptr) {
        return;
    }
    // A load from the start bumps the generation, so replies to any earlier load of this segment
    // are dropped in takeReply.
    if (start == 0) {
        ++segment->generation;
    }
    HudPresenter::shared().showAMHudInView(*view());
    const std::uint64_t generation = segment->generation;
    ServerCall::send<AppListModel>(
        this, OperationId::KVR3105,
        {{protocol::kFieldStartPos, std::to_string(start)},
         {protocol::kFieldCount, protocol::kPageSize20},
         {protocol::kFieldType, kListsSegments[index].type}},
        FailurePolicy::Silent,
        [index, generation, start](AppClassificationViewController& self, const ReplyOutcome& outcome) {
            self.takeReply(index, generation, start, outcome);
        });
}

// Two footer loads may both ask for the same start. The first reply appends its rows, the second
// no longer matches the row count, and it is dropped. A page that lands after a pull-to-refresh
// has a stale generation and is dropped too.
void AppClassificationViewController::takeReply(long long index, std::uint64_t generation, std::size_t start,
                                                const ReplyOutcome& outcome) {
    Segment* segment = segmentAt(index);
    const auto list = outcome.record<AppListModel>();
    // A page of an earlier load, or one that no longer follows the rows held, is dropped.
    if (segment != nullptr && list && generation == segment->generation &&
        (start == 0 || start == segment->rows.size())) {
        auto items = list->dATAS();
        // Only a full page leaves room for more; a shorter page ends paging until the next
        // refresh.
        segment->mayHaveMore = items.size() >= kPageSize;
        if (start == 0) {
            segment->rows = std::move(items);
        } else {
            segment->rows.insert(segment->rows.end(), items.begin(), items.end());
        }
        if (auto* table = tableAt(index)) {
            table->reloadData();
        }
    }
    // Whatever came, or if nothing went out, the load is over.
    endLoad();
}

void AppClassificationViewController::endLoad() {
    // Ends the pull-to-refresh and hides the HUD together, so every reply clears both, whether it
    // is used or not.
    refreshingEnd();
    HudPresenter::shared().hideAMHud();
}

bool AppClassificationViewController::segmentButChangWithIndex(long long index) {
    if (index == kClassificationSegment) {
        // Scrolls one view width past the last list table, which brings the chooser page into
        // view. The index is then taken from the bar.
        if (auto* last = tableAt(kListSegments - 1)) {
            tableScrollview()->scrollRectToVisible(last->frame().offsetBy(view()->frame().width(), 0), true);
        }
        setCurrentIndex(segmentView()->currentIndex());
    } else {
        CommSegListController::segmentButChangWithIndex(index);
    }
    setNavigationTitle();
    showSegment();
    return true;
}

bool AppClassificationViewController::segmentSelectedCurrentButWithIndex(long long index) {
    platform::Log::info("***CurrentBut.tag =" + std::to_string(index) + "****");
    return true;
}

void AppClassificationViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    CommSegListController::scrollViewDidEndDecelerating(scrollView);
    // Acts only on the page scroller and only when it cannot scroll vertically, so scrolls inside
    // the tables are left to the base class.
    if (&scrollView != tableScrollview().get() ||
        scrollView.contentSize().height != scrollView.frame().height()) {
        return;
    }
    const double width = listsScreenWidth();
    if (width <= 0) {
        return;
    }
    const double offset = scrollView.contentOffset().x;
    // The page is the whole number of screen widths scrolled. With a width of 320, an offset of
    // 700 gives page 2, but 700 ≠ 640, so the list is not shown.
    const double page = std::trunc(offset / width);
    if (page < 0 || page > static_cast<double>(kClassificationSegment)) {
        return;
    }
    setCurrentIndex(static_cast<long long>(page));
    const auto& bar = segmentView();
    bar->changeButtonSelected(currentIndex());
    const auto& slider = bar->sliderLine();
    const double sliderWidth = slider->frame().width();
    // The slider moves to sliderWidth × page, one slider width per page.
    slider->setFrame(platform::Rect(sliderWidth * page, RW_Segment_View::kSliderTop, sliderWidth,
                                    RW_Segment_View::kSliderHeight));
    setNavigationTitle();
    // Only a swipe that settled exactly on a page chooses it.
    if (offset == page * width) {
        showSegment();
    }
}

void AppClassificationViewController::showSegment() {
    const Rows* rows = dataSourceArr();
    if (rows == nullptr) {
        return;
    }
    // An empty list starts a load; a filled one just reloads its table.
    if (rows->empty()) {
        judgeRequestTypeWithTable();
    } else if (auto* table = tableAt(currentIndex())) {
        table->reloadData();
    }
}

int AppClassificationViewController::numberOfRowsInSection(platform::TableView& tableView, int /*section*/) {
    const Rows* rows = rowsOf(tableView.tag());
    return rows ? static_cast<int>(rows->size()) : 0;
}

std::optional<double> AppClassificationViewController::heightForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    const Rows* rows = rowsOf(tableView.tag());
    if (rows == nullptr || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows->size()) {
        // Rows out of range, or tables with no list, get height 0.
        return 0;
    }
    const AppListDATAS* record = (*rows)[static_cast<std::size_t>(indexPath.row)].get();
    switch (tableView.tag()) {
        case 0:
            // Recommended and newest rows are measured from their record, and the fraction is
            // dropped. Ranking rows have a fixed height.
            return std::trunc(AppTableViewCell::cellHeightOfRecommand(record));
        case 1:
            return AppRowCell::kRankingRowHeight;
        default:
            return std::trunc(AppNewestTableViewCell::cellHeightOfAppNewest(record));
    }
}

std::shared_ptr<platform::TableViewCell> AppClassificationViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    const long long index = tableView.tag();
    // The tag is used directly as a list and look index, so only list tables should reach this
    // method.
    const auto& record = rowsOf(index)->at(static_cast<std::size_t>(indexPath.row));
    const char* identifier = kListsSegments[index].identifier;
    auto self = platform::weakSelf(this).lock();
    switch (index) {
        case 0: {
            auto cell = tableView.dequeueCell<AppTableViewCell>(identifier);
            if (!cell) {
                cell = platform::View::make<AppTableViewCell>(identifier);
                // The delegate is set only when a cell is created, because reused cells keep the
                // one they already have.
                cell->setTradeDelegate(std::weak_ptr<AppTableViewCellDelegate>(self));
            }
            cell->setCellIndex(indexPath.row);
            cell->setAppListDatas(record);
            return cell;
        }
        case 1: {
            auto cell = tableView.dequeueCell<AppRankingTableViewCell>(identifier);
            if (!cell) {
                cell = platform::View::make<AppRankingTableViewCell>(identifier);
                cell->setRankingDelegate(std::weak_ptr<AppRankingTableViewCellDelegate>(self));
            }
            cell->setCellIndex(indexPath.row);
            cell->setDatas(record);
            return cell;
        }
        default: {
            auto cell = tableView.dequeueCell<AppNewestTableViewCell>(identifier);
            if (!cell) {
                cell = platform::View::make<AppNewestTableViewCell>(identifier);
                cell->setNewestDelegate(std::weak_ptr<AppNewestTableViewCellDelegate>(self));
            }
            cell->setCellIndex(indexPath.row);
            cell->setApplistDats(record);
            return cell;
        }
    }
}

void AppClassificationViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) {
    // Taps are ignored while the chooser page is current.
    if (currentIndex() == kClassificationSegment) {
        return;
    }
    tableView.deselectRowAtIndexPath(indexPath, false);
    const Rows* rows = rowsOf(tableView.tag());
    auto navigation = navigationController();
    if (!rows || !navigation || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= rows->size()) {
        return;
    }
    auto detail = platform::ViewController::make<AppDetailViewController>();
    detail->setAppListData((*rows)[static_cast<std::size_t>(indexPath.row)]);
    navigation->pushViewController(detail, true);
}

void AppClassificationViewController::openApp(long long index) {
    const Rows* rows = dataSourceArr();
    auto navigation = navigationController();
    // The index comes from a cell callback and is checked against the rows from dataSourceArr()
    // before use.
    if (!rows || !navigation || index < 0 || static_cast<std::size_t>(index) >= rows->size()) {
        return;
    }
    auto detail = platform::ViewController::make<AppDetailViewController>();
    detail->setAppListData((*rows)[static_cast<std::size_t>(index)]);
    navigation->pushViewController(detail, true);
}

void AppClassificationViewController::openTrade(const std::string& trade) {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(AppSearchResultViewController::forTrade(trade), true);
    }
}

void AppClassificationViewController::beatTradeWithRecommandOrHomeList(const std::string& trade) {
    openTrade(trade);
}

void AppClassificationViewController::beatDownloadWithRecommandOrHomeList(long long index) {
    openApp(index);
}

void AppClassificationViewController::beatDownloadWithRankingList(long long index) {
    openApp(index);
}

void AppClassificationViewController::beatTradeWithNewestList(const std::string& trade) {
    openTrade(trade);
}

void AppClassificationViewController::beatDownloadWithNewestList(long long index) {
    openApp(index);
}

void AppClassificationViewController::selectedCurrentCellWithData(
    const std::map<std::string, std::string>& data) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // A missing key gives an empty string, so the results screen always receives all four values.
    const auto value = [&data](const char* key) {
        const auto found = data.find(key);
        return found == data.end() ? std::string() : found->second;
    };
    auto results = platform::ViewController::make<AppSearchResultViewController>();
    results->setKeyId(value(AppAreaOrTradeViewController::kChoiceKeyId));
    results->setKey(value(AppAreaOrTradeViewController::kChoiceKey));
    results->setTradeName(value(AppAreaOrTradeViewController::kChoiceTradeName));
    results->setTitleName(value(AppAreaOrTradeViewController::kChoiceTitleName));
    navigation->pushViewController(results, true);
}

}  // namespace marlevo
