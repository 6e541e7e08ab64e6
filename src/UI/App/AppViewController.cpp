/*
 * Builds the Apps tab's front screen and routes its taps. viewDidLoad puts a tappable search
 * button in the navigation bar, makes one plain table with a pull-down header and asks for
 * banners; viewDidAppear asks the server for the home list under a loading indicator. The list
 * reply fills appDataListArr_, which alone drives row count, heights and cells; the banner reply
 * becomes the table's header view, and the four entry buttons are rebuilt as the section header on
 * each request. Row taps, app-type banner taps and download callbacks all go through openApp to
 * the detail screen.
 */
#include "src/UI/App/AppViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "src/Core/Model/AdDATAS.h"
#include "src/Core/Model/AppListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppClassificationViewController.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/Base/AdBannerItems.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/BannerService.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// Subtracted, with the navigation bar height, from the view's height to size the table.
constexpr double kAppsTabBarHeight = 49;
constexpr double kAppsNavigationBarHeight = 64;
// Navigation bar height used when the system major version is below kAppsFullScreenMajorVersion.
constexpr double kAppsOldNavigationBarHeight = 44;
constexpr int kAppsFullScreenMajorVersion = 7;
// The ad place passed to BannerService for this tab.
constexpr char kAppsAdPlace[] = "2";
// Sent as the list request's type field.
constexpr char kAppsListType[] = "0";
// A banner's "ACTION_TYPE": the app screen or the article.
constexpr std::int64_t kActionApp = 1;
constexpr std::int64_t kActionArticle = 0;

// The search field.
constexpr double kSearchX = 15;
constexpr double kSearchY = 8;
constexpr double kSearchHeight = 29;
constexpr char kSearchBackground[] = "searchInput_bg";
// Three-point caps on every side keep the background's corners unstretched when it is widened to
// the field's width.
constexpr platform::EdgeInsets kSearchCaps{3, 3, 3, 3};
constexpr platform::Rect kSearchLabelFrame{10, 1, 80, 27};
constexpr char kSearchLabelColour[] = "#959494";
constexpr double kSearchLabelFontSize = 14;
constexpr char kSearchIcon[] = "search";
constexpr double kSearchIconFromRight = 26;
constexpr double kSearchIconY = 6;
constexpr double kSearchIconSize = 17;

// The entry bar.
constexpr char kEntryBarColour[] = "#F3F3F3";
constexpr double kEntryButtonHeight = 46;
constexpr double kEntryGap = 8;
// A pair of image names for one entry button, normal and highlighted; viewForHeaderInSection
// indexes kAppsEntries by the button's tag 0 to 3, so the array needs four entries.
struct AppsEntry {
    const char* normal;
    const char* highlighted;
};
constexpr AppsEntry kAppsEntries[] = {
    {"tuijian.png", "tuijian_select"},
    {"paiming.png", "paiming_select"},
    {"zuixin.png", "zuixin_select"},
    {"fenlei.png", "fenlei_select"},
};

// Major version 7 or later gives 64, earlier systems give 44.
double appsNavigationBarHeight() {
    return platform::AppEnvironment::current().device().systemMajorVersion() >= kAppsFullScreenMajorVersion
               ? kAppsNavigationBarHeight
               : kAppsOldNavigationBarHeight;
}

}  // namespace

void AppViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initSearchBar();
    // The list starts empty, so the table shows no rows until the first list reply reloads it.
    appDataListArr_.clear();
    // The table, its delegates and its refresh header are made together, only when no table exists
    // yet, so none of them is attached twice.
    if (!tableView_) {
        const platform::Rect frame = view()->frame();
        // Height example: a 568-point view on system 7 or later gives 568 − 49 − 64 = 455; on an
        // earlier system, 568 − 49 − 44 = 475.
        tableView_ = platform::View::make<platform::TableView>(
            platform::Rect(frame.x(), frame.y(), frame.width(),
                           frame.height() - kAppsTabBarHeight - appsNavigationBarHeight()),
            platform::TableViewStyle::Plain);
        // A shared pointer to this screen is needed to form the weak delegate and data source
        // pointers, so the table does not own the screen.
        auto self = platform::weakSelf(this).lock();
        tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
        tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
        tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        view()->addSubview(tableView_);
        // A pull-down calls headerRereshing on the screen through a weak target.
        platform::RefreshHeader::attach(*tableView_, {})
            ->setRefreshingTarget(std::weak_ptr<AppViewController>(self),
                                  &AppViewController::headerRereshing);
    }
    // Banners are asked for once per view load here; the list is asked for in viewDidAppear
    // instead.
    requestAd();
}

void AppViewController::initSearchBar() {
    const platform::Rect frame = view()->frame();
    // Example: a 320-point wide view gives a field at x + 15, y + 8, 290 wide and 29 high.
    searchBar_ = platform::View::make<platform::Button>(platform::Rect(
        frame.x() + kSearchX, frame.y() + kSearchY, frame.width() - 2 * kSearchX, kSearchHeight));
    // Without the named image the field keeps no background image but still gets its label and
    // icon.
    if (auto image = platform::Picture::named(kSearchBackground)) {
        searchBar_->setBackgroundImage(image->stretchable(kSearchCaps));
        searchBar_->setBackgroundImage(image->stretchable(kSearchCaps), platform::ControlStateHighlighted);
    }
    auto label = platform::View::make<platform::Label>(kSearchLabelFrame);
    label->setText(kSearchPlaceholder);
    label->setTextColor(colorWithHexString(kSearchLabelColour));
    label->setFont(platform::Font::systemFont(kSearchLabelFontSize));
    searchBar_->addSubview(label);
    // The icon sits 26 points from the field's right edge; at 290 wide that is x = 264, 17 points
    // square.
    auto icon = platform::View::make<platform::ImageView>(platform::Rect(
        searchBar_->frame().width() - kSearchIconFromRight, kSearchIconY, kSearchIconSize, kSearchIconSize));
    icon->setImageNamed(kSearchIcon);
    searchBar_->addSubview(icon);
    // The handler gets the screen as an argument through bindWeak rather than capturing this.
    searchBar_->addTarget(
        this,
        platform::bindWeak(this, [](AppViewController& self, platform::Control&) { self.searchBarEvent(); }),
        platform::ControlEventTouchUpInside);
    navigationItem().setTitleView(searchBar_);
}

void AppViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // Runs each time the screen is about to appear, unanimated, so the bar is shown again when
        // returning to this screen.
        navigation->setNavigationBarHidden(false, false);
    }
    TabBarHost::hideFilterView(false, true);
}

void AppViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Runs on every appearance, including returns from pushed screens, so the list and the loading
    // indicator come back each time.
    requestAPPListRequest();
    // Paired with PageView::end under the same name in viewDidDisappear.
    PageView::begin(kPageViewName, *this);
}

void AppViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void AppViewController::searchBarEvent() {
    if (auto navigation = navigationController()) {
        auto search = platform::ViewController::make<AppSearchViewController>();
        // Mode 0 opens the search screen on its two entry rows; it is pushed without animation.
        search->setCurrentSearchType(0);
        navigation->pushViewController(search, false);
    }
}

void AppViewController::functionClassEvent(platform::Button& sender) {
    if (auto navigation = navigationController()) {
        auto lists = platform::ViewController::make<AppClassificationViewController>();
        // The button's tag, 0 to 3 from viewForHeaderInSection, becomes the lists screen's
        // segment.
        lists->setCurrentIndex(sender.tag());
        lists->setAreaOrTradeBtnIndex(0);
        navigation->pushViewController(lists, true);
    }
}

void AppViewController::headerRereshing() {
    // Both requests go out together; only the list reply ends the pull-down.
    requestAd();
    requestAPPListRequest();
}

void AppViewController::requestAd() {
    BannerService::requestAd(this, kAppsAdPlace,
                             [](AppViewController& self, const BannerService::Banners& ads) {
                                 self.optionScrollLoopViewWithImgs(ads);
                             });
}

void AppViewController::requestAPPListRequest() {
    HudPresenter::shared().showAMHudInView(*view());
    // Asks for the first page of twenty from the first position.
    ServerCall::send<AppListModel>(this, OperationId::KVR3105,
                                   {{protocol::kFieldStartPos, protocol::kStartPosFirst},
                                    {protocol::kFieldCount, protocol::kPageSize20},
                                    {protocol::kFieldType, kAppsListType}},
                                   FailurePolicy::Silent,
                                   [](AppViewController& self, const ReplyOutcome& outcome) {
                                       // When no record comes back, the previous list stays and
                                       // the table is not reloaded.
                                       if (const auto list = outcome.record<AppListModel>()) {
                                           self.appDataListArr_ = list->dATAS();
                                           self.tableView_->reloadData();
                                       }
                                       // Whatever came, or if nothing went out, the load is over.
                                       self.endListLoad();
                                   });
}

void AppViewController::endListLoad() {
    // The table must already exist; viewDidLoad creates it before any list request is made.
    if (auto* header = platform::RefreshHeader::of(*tableView_)) {
        header->endRefreshing();
    }
    HudPresenter::shared().hideAMHud();
}

void AppViewController::optionScrollLoopViewWithImgs(const std::vector<std::shared_ptr<AdDATAS>>& ads) {
    // The strip it replaces leaves the window, which stops its advance; nothing else holds it.
    bannerView_ =
        AdBannerItems::strip(ads, std::weak_ptr<BannerCarouselViewDelegate>(platform::weakSelf(this)));
    // Setting a new header view replaces the previous strip in the table.
    tableView_->setTableHeaderView(bannerView_);
}

bool AppViewController::didSelectItem(BannerCarouselView& /*view*/,
                                      const std::shared_ptr<BannerCarouselItem>& item) {
    // An empty item or one without ad data is treated as handled with no action.
    const AdDATAS* ad = item ? item->adData().get() : nullptr;
    if (ad == nullptr) {
        return true;
    }
    // An action of 1 opens the detail screen with a new record holding only the ad's object id; 0
    // pushes the article; any other value does nothing.
    const std::int64_t action = platform::Value(ad->aCTIONTYPE().value_or("")).integerValue();
    if (action == kActionApp) {
        auto record = std::make_shared<AppListDATAS>();
        record->setIDProperty(ad->oBJID());
        openApp(std::move(record));
    } else if (action == kActionArticle) {
        ScreenNavigator::shared().pushArticle(navigationController().get(), AdBannerItems::articleForAd(ad));
    }
    // Every path reports the tap as handled.
    return true;
}

bool AppViewController::currentItem(BannerCarouselView& /*view*/, int /*index*/) {
    // Every index is accepted.
    return true;
}

std::optional<double> AppViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                 platform::IndexPath indexPath) {
    // A row outside the list gets height 0 instead of reading past the vector.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= appDataListArr_.size()) {
        return 0;
    }
    return AppTableViewCell::cellHeightOfRecommand(
        appDataListArr_[static_cast<std::size_t>(indexPath.row)].get());
}

// Every section reports the whole list.
int AppViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(appDataListArr_.size());
}

std::optional<double> AppViewController::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                                  int /*section*/) {
    // Matches the height of the bar built in viewForHeaderInSection.
    return kEntryBarHeight;
}

std::shared_ptr<platform::View> AppViewController::viewForHeaderInSection(platform::TableView& /*tableView*/,
                                                                          int /*section*/) {
    const double width = view()->frame().width();
    // A new bar and new buttons are built on each call.
    auto bar = platform::View::make<platform::View>(platform::Rect(0, 0, width, kEntryBarHeight));
    bar->setBackgroundColor(colorWithHexString(kEntryBarColour));
    // Five gaps of 8 around four buttons: a 320 width gives (320 − 40) × 0.25 = 70, so buttons
    // start at x = 8, 86, 164 and 242, and the last ends at 312.
    const double buttonWidth = (width - 5 * kEntryGap) * 0.25;
    auto self = platform::weakSelf(this).lock();
    for (int i = 0; i < 4; ++i) {
        auto button = platform::View::make<platform::Button>(platform::Rect(
            i * buttonWidth + (i + 1) * kEntryGap, kEntryGap, buttonWidth, kEntryButtonHeight));
        button->setTag(i);
        button->setBackgroundImage(kAppsEntries[i].normal);
        button->setBackgroundImage(kAppsEntries[i].highlighted, platform::ControlStateHighlighted);
        button->addTarget(
            this,
            platform::bindWeak(self,
                               [](AppViewController& screen, platform::Control& sender) {
                                   screen.functionClassEvent(static_cast<platform::Button&>(sender));
                               }),
            platform::ControlEventTouchUpInside);
        bar->addSubview(button);
    }
    return bar;
}

std::shared_ptr<platform::TableViewCell> AppViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // A reused cell already has its delegate, so only a newly made cell gets one.
    auto cell = tableView.dequeueCell<AppTableViewCell>(kCellIdentifier);
    if (!cell) {
        cell = platform::View::make<AppTableViewCell>(kCellIdentifier);
        cell->setTradeDelegate(std::weak_ptr<AppTableViewCellDelegate>(platform::weakSelf(this)));
    }
    cell->setCellIndex(indexPath.row);
    // Rows come from numberOfRowsInSection, so the index lies within the list; at() throws
    // std::out_of_range otherwise.
    cell->setAppListDatas(appDataListArr_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void AppViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                platform::IndexPath indexPath) {
    // Deselected with animation before anything is pushed, so the row does not stay highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < appDataListArr_.size()) {
        openApp(appDataListArr_[static_cast<std::size_t>(indexPath.row)]);
    }
}

void AppViewController::beatTradeWithRecommandOrHomeList(const std::string& trade) {
    if (auto navigation = navigationController()) {
        // Pushes the search result screen built for that trade.
        navigation->pushViewController(AppSearchResultViewController::forTrade(trade), true);
    }
}

void AppViewController::beatDownloadWithRecommandOrHomeList(long long index) {
    // An index outside the current list, for example after a reload shortened it, does nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < appDataListArr_.size()) {
        openApp(appDataListArr_[static_cast<std::size_t>(index)]);
    }
}

// Shared by row taps, app-type banners and download callbacks; nothing happens without a
// navigation controller.
void AppViewController::openApp(std::shared_ptr<AppListDATAS> record) {
    if (auto navigation = navigationController()) {
        auto detail = platform::ViewController::make<AppDetailViewController>();
        detail->setAppListData(std::move(record));
        navigation->pushViewController(detail, true);
    }
}

}  // namespace marlevo
