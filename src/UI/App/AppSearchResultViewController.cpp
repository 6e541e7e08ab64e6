/*
 * Lists the applications of one trade or area. viewDidLoad builds a table as tall as the view
 * minus the navigation bar, and viewDidAppear sends the list request. The reply replaces
 * dataSource_ and reloads the table, and every table callback reads dataSource_ by row index. A
 * row tap and a row's download button both go through openApp, which pushes the app detail screen.
 * forTrade builds a screen for a trade; other openers set key, key id, trade name and title
 * through the setters before the view loads, because viewDidLoad reads the title and the request
 * reads the rest.
 */
#include "src/UI/App/AppSearchResultViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/Model/AppSearchListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

constexpr double kResultsNavigationBarHeight = 64;
constexpr double kResultsOldNavigationBarHeight = 44;
constexpr int kResultsFullScreenMajorVersion = 7;

}  // namespace

// All four fields must be set before the view loads: viewDidLoad takes the title from titleName_,
// and requestSearchApp sends key id, key and trade name as they stand then.
std::shared_ptr<AppSearchResultViewController> AppSearchResultViewController::forTrade(
    const std::string& trade) {
    auto results = platform::ViewController::make<AppSearchResultViewController>();
    results->setKeyId("");
    results->setKey(kKeyTrade);
    results->setTradeName(trade);
    results->setTitleName(trade);
    return results;
}

void AppSearchResultViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Starts empty, so the table shows no rows until the first reply arrives.
    dataSource_.clear();
    setTitle(titleName_);
    addBackNavItem();
    const platform::Rect frame = view()->frame();
    // On system major version 7 or later the bar takes 64 points, otherwise 44; the table gets the
    // rest of the view's height, e.g. 568 − 64 = 504.
    const double bar =
        platform::AppEnvironment::current().device().systemMajorVersion() >= kResultsFullScreenMajorVersion
            ? kResultsNavigationBarHeight
            : kResultsOldNavigationBarHeight;
    tableView_ = platform::View::make<platform::TableView>(
        platform::Rect(frame.x(), frame.y(), frame.width(), frame.height() - bar),
        platform::TableViewStyle::Plain);
    tableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The table is given weak references to this screen as its data source and delegate, so it
    // does not keep the screen alive.
    auto self = platform::weakSelf(this).lock();
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    view()->addSubview(tableView_);
}

void AppSearchResultViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
}

void AppSearchResultViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The request goes out on every appearance, including a return from the detail screen, so the
    // list is fetched again each time.
    requestSearchApp();
}

void AppSearchResultViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// Sends an empty app name with this screen's key id, key and trade name for the first page; a
// failure shows nothing to the user.
void AppSearchResultViewController::requestSearchApp() {
    HudPresenter::shared().showAMHudInView(*view());
    ServerCall::send<AppSearchListModel>(
        this, OperationId::KVR3107,
        {{protocol::kFieldAppName, ""},
         {protocol::kFieldKeyId, keyId_},
         {protocol::kFieldKey, key_},
         {protocol::kFieldTradeName, tradeName_},
         {protocol::kFieldStartPos, protocol::kStartPosFirst},
         {protocol::kFieldCount, protocol::kPageSize20}},
        FailurePolicy::Silent, [](AppSearchResultViewController& self, const ReplyOutcome& outcome) {
            // Only a reply that carries a list record replaces dataSource_; any other outcome
            // leaves the rows already shown.
            if (const auto results = outcome.record<AppSearchListModel>()) {
                self.dataSource_ = results->dATAS();
                self.tableView_->reloadData();
            }
            // Whatever came, or if nothing went out, the load is over.
            HudPresenter::shared().hideAMHud();
        });
}

int AppSearchResultViewController::numberOfRowsInSection(platform::TableView& /*tableView*/,
                                                         int /*section*/) {
    return static_cast<int>(dataSource_.size());
}

std::optional<double> AppSearchResultViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath indexPath) {
    // A row outside the list gets height 0 instead of reading past the vector.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSource_.size()) {
        return 0;
    }
    return AppSearchResultTableViewCell::cellHeightOfsearchResult(
        dataSource_[static_cast<std::size_t>(indexPath.row)].get());
}

std::shared_ptr<platform::TableViewCell> AppSearchResultViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // Only a newly made cell gets this screen as its delegate; a dequeued cell was made here and
    // already has it.
    auto cell = tableView.dequeueCell<AppSearchResultTableViewCell>(kCellIdentifier);
    if (!cell) {
        cell = platform::View::make<AppSearchResultTableViewCell>(kCellIdentifier);
        cell->setSearchResultDelegate(
            std::weak_ptr<AppSearchResultTableViewCellDelegate>(platform::weakSelf(this)));
    }
    // Set on every reuse so the download button reports the row the cell shows now, not the row it
    // showed before.
    cell->setCellIndex(indexPath.row);
    cell->setSearchListDats(dataSource_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void AppSearchResultViewController::didSelectRowAtIndexPath(platform::TableView& /*tableView*/,
                                                            platform::IndexPath indexPath) {
    openApp(indexPath.row);
}

void AppSearchResultViewController::beatDownloadWithSearchResultList(long long index) {
    openApp(index);
}

// Ignores the call when there is no navigation controller or the index lies outside dataSource_;
// otherwise hands that row's record to a new detail screen and pushes it animated.
void AppSearchResultViewController::openApp(long long index) {
    auto navigation = navigationController();
    if (!navigation || index < 0 || static_cast<std::size_t>(index) >= dataSource_.size()) {
        return;
    }
    auto detail = platform::ViewController::make<AppDetailViewController>();
    detail->setAppListData(dataSource_[static_cast<std::size_t>(index)]);
    navigation->pushViewController(detail, true);
}

}  // namespace marlevo
