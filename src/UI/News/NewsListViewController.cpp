/*
 * Lists news by category, one segment per category. rowsOf maps a segment to its rows: the first
 * three segments use the process-wide lists, and later segments use laterRows_. lastTimes_ and
 * nextTimes_ keep each segment's newest and oldest time marks. requestCurrent resolves the current
 * category and calls requestNews, which refreshes the marks from the rows and sends "KVR4105" with
 * PRE or NEXT. takeReply merges the reply only while the same category is still current. The table
 * callbacks treat a table's tag as its segment index.
 */
#include "src/UI/News/NewsListViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/Model/HomeListModel.h"
#include "src/Core/Model/NewsCategoryDATAS.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ListTableViewCell.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/News/NewDetailViewController.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

constexpr long long kShowButtons = 3;
constexpr char kRowPlaceholderImage[] = "ico_default@2x";
constexpr char kQueryNewer[] = "PRE";
constexpr char kQueryOlder[] = "NEXT";
constexpr char kPageStart[] = "0";
constexpr char kPageCount[] = "20";
constexpr char kBarBackground[] = "ff0000";

// A row's time, when it has one.
std::optional<std::string> timeOf(const HomeListDATAS& article) {
    auto time = article.cREATETIME();
    // An empty time counts as no time, so it never overwrites an existing mark.
    if (time && time->empty()) {
        return std::nullopt;
    }
    return time;
}

std::string totalText(double total) {
    char text[64];
    // Writes the total with no decimal part, for example 37.0 becomes "37".
    std::snprintf(text, sizeof text, "%.0f", total);
    return text;
}

}  // namespace

NewsListViewController::NewsListViewController() {
    setCurrentShowButton(kShowButtons);
}

ManagerGlobeUntil::Articles* NewsListViewController::rowsOf(long long segment) {
    // The category check comes first, so an index with no category never creates an entry in
    // laterRows_.
    if (!categoryOf(segment)) {
        return nullptr;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    switch (segment) {
        case 0:
            return &state.newsListArrOne();
        case 1:
            return &state.newsListArrTow();
        case 2:
            return &state.newsListArrThree();
        default:
            // The map's operator[] creates an empty list on first use. For example, with five
            // categories, segment 4 gets laterRows_[4] and segment 5 gets nullptr from the check
            // above.
            return &laterRows_[segment];
    }
}

std::optional<std::string> NewsListViewController::categoryOf(long long segment) const {
    const auto& categories = datasArray();
    if (segment < 0 || segment >= static_cast<long long>(categories.size())) {
        return std::nullopt;
    }
    const auto category =
        std::dynamic_pointer_cast<NewsCategoryDATAS>(categories[static_cast<std::size_t>(segment)]);
    // Yields nullopt when the entry is not a NewsCategoryDATAS or when it has no name.
    return category ? category->nAME() : std::nullopt;
}

ManagerGlobeUntil::Articles* NewsListViewController::newsListArray() {
    return rowsOf(currentIndex());
}

std::string NewsListViewController::dataLastTime() const {
    const auto found = lastTimes_.find(currentIndex());
    // With no mark yet this yields "", and that empty text is what the request sends.
    return found == lastTimes_.end() ? "" : found->second;
}

void NewsListViewController::setDataLastTime(std::string mark) {
    // Marks are stored only for a segment that has a category, so the maps never gain keys for
    // invalid indexes.
    if (categoryOf(currentIndex())) {
        lastTimes_[currentIndex()] = std::move(mark);
    }
}

std::string NewsListViewController::dataNextTime() const {
    const auto found = nextTimes_.find(currentIndex());
    return found == nextTimes_.end() ? "" : found->second;
}

void NewsListViewController::setDataNextTime(std::string mark) {
    if (categoryOf(currentIndex())) {
        nextTimes_[currentIndex()] = std::move(mark);
    }
}

void NewsListViewController::viewDidLoad() {
    CommSegListController::viewDidLoad();
    setTitle(kTitle);
    addBackNavItem();

    std::vector<std::string> titles;
    for (long long i = 0; i < static_cast<long long>(datasArray().size()); ++i) {
        // A nameless category still gets a "" title, so button index, table index and segment
        // index stay equal.
        titles.push_back(categoryOf(i).value_or(""));
    }
    setButtonTitleArray(titles);
    const auto& bar = segmentView();
    bar->setCurrentIndex(currentIndex());
    bar->setButtonTitleArray(titles);
    bar->greatButton(titles);
    bar->setBackgroundColor(platform::Color::fromHexString(kBarBackground));
    view()->addSubview(bar);
    greatTableView(titles);
    view()->addSubview(tableScrollview());

    // Rows already in the process-wide lists show at once, before the first reply arrives.
    reloadCurrentTable();
    requestCurrent(true);
}

void NewsListViewController::viewWillAppear(bool animated) {
    CommSegListController::viewWillAppear(animated);
    // Articles read meanwhile show in the read colours.
    reloadCurrentTable();
}

void NewsListViewController::viewDidAppear(bool animated) {
    CommSegListController::viewDidAppear(animated);
    // This begin is paired with the end under the same name in viewDidDisappear.
    PageView::begin(kPageViewName, *this);
    swipeBackFromTheFirstPageOnly();
}

void NewsListViewController::viewDidDisappear(bool animated) {
    CommSegListController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void NewsListViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void NewsListViewController::headerRereshing() {
    requestCurrent(true);
}

void NewsListViewController::footerRereshing() {
    requestCurrent(false);
}

bool NewsListViewController::segmentButChangWithIndex(long long index) {
    CommSegListController::segmentButChangWithIndex(index);
    reloadCurrentTable();
    requestCurrent(true);
    return true;
}

bool NewsListViewController::segmentSelectedCurrentButWithIndex(long long index) {
    platform::Log::info("***CurrentBut.tag =" + std::to_string(index) + "****");
    return true;
}

void NewsListViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    CommSegListController::scrollViewDidEndDecelerating(scrollView);
    // Other scroll views also reach this delegate; only the horizontal page scroller should
    // trigger a load.
    if (&scrollView != tableScrollview().get()) {
        return;
    }
    const double width = platform::AppEnvironment::current().device().screenWidth;
    // Loads only when the page has settled exactly on the current segment, for example width 320
    // and offset 640 for segment 2. The width > 0 test keeps the division meaningful.
    if (width > 0 && scrollView.contentOffset().x / width == static_cast<double>(currentIndex())) {
        reloadCurrentTable();
        requestCurrent(true);
    }
}

void NewsListViewController::reloadCurrentTable() {
    if (auto* table = tableAt(currentIndex())) {
        table->reloadData();
    }
}

void NewsListViewController::requestCurrent(bool isPre) {
    const auto category = categoryOf(currentIndex());
    if (!category) {
        // Without a category nothing is sent, but the pull-to-refresh still has to stop.
        endLoad();
        return;
    }
    requestNews(*category, isPre);
}

void NewsListViewController::requestNews(const std::string& category, bool isPre) {
    HudPresenter::shared().hideAMHud();
    auto* rows = newsListArray();
    // The large loading indicator shows only for an empty list. Otherwise the marks are taken
    // again from the first (newest) and last (oldest) rows.
    if (!rows || rows->empty()) {
        HudPresenter::shared().showAMHudInView(*view());
    } else {
        // A row without a time leaves the mark there is.
        if (auto newest = timeOf(*rows->front())) {
            setDataLastTime(*newest);
        }
        if (auto oldest = timeOf(*rows->back())) {
            setDataNextTime(*oldest);
        }
    }
    // A pull-up with rows ending at time T sends NEXT with T, while a pull-down sends PRE with the
    // newest mark. Every request asks for 20 items from position 0.
    const platform::FormFields values{{protocol::kFieldQueryType, isPre ? kQueryNewer : kQueryOlder},
                                      {protocol::kFieldLastTime, isPre ? dataLastTime() : dataNextTime()},
                                      {protocol::kFieldStartPos, kPageStart},
                                      {protocol::kFieldCount, kPageCount},
                                      {protocol::kFieldCatalogue, category},
                                      {protocol::kFieldTotalCount, totalText(totalCount())}};
    // The outcome holds the screen until it has been handled: a reply that comes after the user
    // has left still fills the process-wide rows.
    ServerCall::send<HomeListModel>(
        platform::weakSelf(this).lock(), OperationId::KVR4105, values, FailurePolicy::ShowRefusal,
        [category, isPre](NewsListViewController& self, const ReplyOutcome& outcome) {
            // category and isPre are captured by value, so the reply is checked against the
            // category it was requested for, not the one current when it arrives.
            self.takeReply(category, isPre, outcome);
        });
}

void NewsListViewController::takeReply(const std::string& category, bool isPre, const ReplyOutcome& outcome) {
    const auto model = outcome.record<HomeListModel>();
    // With no model the load ends. The indicator from hideHUDFromeView is hidden only for a
    // transport failure.
    if (!model) {
        endLoad();
        if (outcome.kind() == ReplyKind::TransportFailed) {
            HudPresenter::shared().hideHUDFromeView(*view());
        }
        return;
    }
    // A reply for a segment the user has left is dropped.
    auto* rows = newsListArray();
    // A reply whose category is no longer current is dropped, but the load still ends below.
    if (rows && categoryOf(currentIndex()) == category) {
        const auto& items = model->dATAS();
        if (!items.empty()) {
            if (isPre) {
                const bool hasMark = !dataLastTime().empty();
                // With a newest mark the newer items go on top; for example rows [C,B] plus reply
                // [E,D] give [E,D,C,B]. With no mark (a first load) they are appended.
                rows->insert(hasMark ? rows->begin() : rows->end(), items.begin(), items.end());
                // The reply's first item is its newest, so it becomes the new newest mark.
                if (auto newest = timeOf(*items.front())) {
                    setDataLastTime(*newest);
                }
            } else {
                rows->insert(rows->end(), items.begin(), items.end());
            }
            // After either insert the oldest mark is taken from the last row.
            if (auto oldest = timeOf(*rows->back())) {
                setDataNextTime(*oldest);
            }
            reloadCurrentTable();
        }
        // An absent or empty total leaves the previous total in place.
        if (const auto total = model->tOTALCOUNT(); total && !total->empty()) {
            setTotalCount(static_cast<double>(platform::Value(*total).integerValue()));
        }
    }
    endLoad();
}

void NewsListViewController::endLoad() {
    HudPresenter::shared().hideAMHud();
    refreshingEnd();
}

int NewsListViewController::numberOfRowsInSection(platform::TableView& tableView, int /*section*/) {
    // The table's tag is its segment index; an index with no category gives zero rows.
    const auto* rows = rowsOf(tableView.tag());
    return rows ? static_cast<int>(rows->size()) : 0;
}

std::optional<double> NewsListViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                      platform::IndexPath /*indexPath*/) {
    return ListTableViewCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> NewsListViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    const auto& article = rowsOf(tableView.tag())->at(static_cast<std::size_t>(indexPath.row));
    // Each row is drawn in the read style when the shared state lists its id as read.
    return ListTableViewCell::rowCell(tableView, article, kRowPlaceholderImage,
                                      ManagerGlobeUntil::sharedManager().isNewsRead(article->iDProperty()));
}

void NewsListViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                     platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto* rows = newsListArray();
    auto navigation = navigationController();
    // Taps on an out-of-range row, or made with no list or no navigation controller, do nothing.
    if (!rows || !navigation || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= rows->size()) {
        return;
    }
    const auto& article = (*rows)[static_cast<std::size_t>(indexPath.row)];
    // An article with no id, or an empty id, does not open.
    if (const auto id = article->iDProperty(); !id || id->empty()) {
        return;
    }
    auto detail = platform::ViewController::make<NewDetailViewController>();
    detail->setHomeListData(article);
    navigation->pushViewController(detail, true);
}

}  // namespace marlevo
