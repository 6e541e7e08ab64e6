/*
 * Shows the user's server-side favourites as two segments, articles and apps, each with its own
 * table on a horizontal paging scroll view. Each segment's list lives in its own vector, articles_
 * or apps_. The reply to a segment's own request replaces that whole vector and reloads only that
 * segment's table. Every data-source method chooses its list from the table's tag, 0 for articles
 * and 1 for apps. The current segment is refetched on appearance, on a segment tap, when a swipe
 * settles on a page and on a pull. App-row buttons call back through AppTableViewCellDelegate, and
 * selections push screens made by ScreenNavigator.
 */
#include "src/UI/User/UserCollectViewController.h"

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "src/Core/Model/AppListModel.h"
#include "src/Core/Model/HomeListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

namespace {

// Separate reuse identifiers keep article cells and app cells from being dequeued for each other's
// table.
constexpr char kCollectArticleCell[] = "UserCollectArticleCell";
constexpr char kCollectAppCell[] = "UserCollectAppCell";

}  // namespace

void UserCollectViewController::viewDidLoad() {
    CommSegListController::viewDidLoad();
    setTitle(kTitle);
    std::vector<std::string> titles{kArticlesTitle, kAppsTitle};
    setButtonTitleArray(titles);
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    const auto& bar = segmentView();
    // The bar starts on the controller's current index so both agree before any tap.
    bar->setCurrentIndex(currentIndex());
    bar->setButtonTitleArray(titles);
    bar->greatButton(titles);
    view()->addSubview(bar);
    tableScrollview()->setBackgroundColor(platform::Color::clear());
    // Builds one table per title inside tableScrollview, which is added to the view after the bar.
    greatTableView(titles);
    view()->addSubview(tableScrollview());
    addBackNavItem();
}

void UserCollectViewController::viewWillAppear(bool animated) {
    CommSegListController::viewWillAppear(animated);
    // Only the visible segment is refetched; the other keeps its last list until it is shown.
    requestNewData(currentIndex());
}

void UserCollectViewController::viewDidAppear(bool animated) {
    CommSegListController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
    swipeBackFromTheFirstPageOnly();
}

void UserCollectViewController::viewDidDisappear(bool animated) {
    CommSegListController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void UserCollectViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void UserCollectViewController::requestNewData(long long segment) {
    if (segment == kArticlesSegment) {
        requestMyInfo();
    } else if (segment == kAppsSegment) {
        requestAppdatas();
    }
}

void UserCollectViewController::requestMyInfo() {
    // The refresh ends whatever happens, a failed transfer included.
    ServerCall::send<HomeListModel>(
        this, OperationId::KVR4116, {}, FailurePolicy::Silent,
        [](UserCollectViewController& self, const ReplyOutcome& outcome) {
            // A reply without a record leaves the previous articles in place.
            if (const auto list = outcome.record<HomeListModel>()) {
                // Fills articles_ even if the user has since switched to apps, and reloads only
                // the articles table.
                self.articles_ = list->dATAS();
                self.reloadSegment(kArticlesSegment);
            }
            self.refreshingEnd();
        },
        FailureReport::Always);
}

void UserCollectViewController::requestAppdatas() {
    // The refresh ends whatever happens, a failed transfer included.
    ServerCall::send<AppListModel>(
        this, OperationId::KVR3111, {}, FailurePolicy::Silent,
        [](UserCollectViewController& self, const ReplyOutcome& outcome) {
            // A reply without a record leaves the previous apps in place.
            if (const auto list = outcome.record<AppListModel>()) {
                self.apps_ = list->dATAS();
                self.reloadSegment(kAppsSegment);
            }
            self.refreshingEnd();
        },
        FailureReport::Always);
}

void UserCollectViewController::reloadSegment(long long segment) {
    // tableAt gives nullptr for a segment that has no table, and nothing is reloaded then.
    if (auto* table = tableAt(segment)) {
        table->reloadData();
    }
}

void UserCollectViewController::headerRereshing() {
    requestNewData(currentIndex());
}

void UserCollectViewController::footerRereshing() {
    requestNewData(currentIndex());
}

// Always returns true. For an index with no table, the current index stays as it was and nothing
// is fetched.
bool UserCollectViewController::segmentButChangWithIndex(long long index) {
    auto* table = tableAt(index);
    if (table == nullptr) {
        return true;
    }
    tableScrollview()->scrollRectToVisible(table->frame(), true);
    // The current index is taken from the bar, not from the index argument.
    setCurrentIndex(segmentView()->currentIndex());
    requestNewData(currentIndex());
    return true;
}

// Tapping the segment already shown fetches nothing.
bool UserCollectViewController::segmentSelectedCurrentButWithIndex(long long /*index*/) {
    return true;
}

void UserCollectViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    CommSegListController::scrollViewDidEndDecelerating(scrollView);
    const double width = scrollView.frame().width();
    // Fetches only when the paging scroll view stops exactly on the current page. With a width of
    // 375, an offset of 375 gives 1.0 and matches segment 1, while an offset of 200 gives 0.53 and
    // matches nothing. The width test avoids dividing by zero.
    if (&scrollView == tableScrollview().get() && width > 0 &&
        scrollView.contentOffset().x / width == static_cast<double>(currentIndex())) {
        requestNewData(currentIndex());
    }
}

int UserCollectViewController::numberOfRowsInSection(platform::TableView& tableView, int /*section*/) {
    // A table with any other tag shows no rows.
    switch (tableView.tag()) {
        case kArticlesSegment:
            return static_cast<int>(articles_.size());
        case kAppsSegment:
            return static_cast<int>(apps_.size());
        default:
            return 0;
    }
}

std::optional<double> UserCollectViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                         platform::IndexPath indexPath) {
    if (tableView.tag() == kAppsSegment) {
        // appAt gives nullptr for a row past apps_, and that null pointer is passed on as it is.
        return AppTableViewCell::cellHeightOfRecommand(appAt(indexPath.row).get());
    }
    return kArticleRowHeight;
}

std::shared_ptr<platform::TableViewCell> UserCollectViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    if (tableView.tag() == kAppsSegment) {
        // The delegate is set only on a newly made cell; a dequeued cell keeps the one it was
        // given. If the screen is not held by a shared_ptr, the lock fails and the cell gets no
        // delegate.
        auto cell = tableView.dequeueCell<AppTableViewCell>(kCollectAppCell);
        if (!cell) {
            cell = platform::View::make<AppTableViewCell>(kCollectAppCell);
            if (auto self = platform::weakSelf(this).lock()) {
                cell->setTradeDelegate(std::weak_ptr<AppTableViewCellDelegate>(self));
            }
        }
        // The cell hands this index back through beatDownloadWithRecommandOrHomeList.
        cell->setCellIndex(indexPath.row);
        cell->setAppListDatas(appAt(indexPath.row));
        return cell;
    }
    // A row past articles_, or an article with no title, shows an empty title.
    const auto row = static_cast<std::size_t>(indexPath.row);
    return UserCenterListTableViewCell::listRow(
        tableView, kCollectArticleCell, row < articles_.size() ? articles_[row]->tITLE().value_or("") : "",
        false);
}

void UserCollectViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                        platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past articles_ opens nothing.
    if (tableView.tag() == kArticlesSegment && row < articles_.size()) {
        if (auto article = ScreenNavigator::shared().articleScreen(articles_[row])) {
            navigation->pushViewController(article, true);
        }
    } else if (tableView.tag() == kAppsSegment) {
        openApp(appAt(indexPath.row));
    }
}

std::shared_ptr<AppListDATAS> UserCollectViewController::appAt(long long row) const {
    // Covers negative rows too: with 3 apps, rows -1 and 3 both give nullptr.
    if (row < 0 || row >= static_cast<long long>(apps_.size())) {
        return nullptr;
    }
    return apps_[static_cast<std::size_t>(row)];
}

void UserCollectViewController::openApp(const std::shared_ptr<AppListDATAS>& app) {
    auto navigation = navigationController();
    if (!app || !navigation) {
        return;
    }
    if (auto screen = ScreenNavigator::shared().appScreen(app)) {
        navigation->pushViewController(screen, true);
    }
}

void UserCollectViewController::beatDownloadWithRecommandOrHomeList(long long index) {
    // The index comes from the cell. If apps_ has been replaced by a shorter list since then,
    // appAt returns nullptr and nothing opens.
    openApp(appAt(index));
}

void UserCollectViewController::beatTradeWithRecommandOrHomeList(const std::string& trade) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // ScreenNavigator may return no screen for a trade, and nothing is pushed then.
    if (auto results = ScreenNavigator::shared().tradeScreen(trade)) {
        navigation->pushViewController(results, true);
    }
}

}  // namespace marlevo
