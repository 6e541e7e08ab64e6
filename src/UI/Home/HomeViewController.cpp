/*
 * Builds the home tab: a table of articles read from homeListArr_, with a banner strip as its
 * header. viewDidLoad creates the table and the pull-down header, and requests banners once. Each
 * appearance reloads the list and the shared categories, and presents the launch message. Only a
 * successful list reply replaces homeListArr_, which both the data source and selection read.
 * After every list reply, endListLoad ends the pull-down and hides the loading indicator.
 */
#include "src/UI/Home/HomeViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "src/Core/Model/HomeListModel.h"
#include "src/Core/Model/NewsCategoryModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/PushMessage.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/AdBannerItems.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/BannerService.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ListTableViewCell.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// Height of the tab bar below the table. It is taken off the table so the last row is not covered.
constexpr double kTabBarHeight = 49;
// The placement sent with the banner request.
constexpr char kAdPlace[] = "0";
// The list asks for ten articles, starting at position 0.
constexpr char kListStart[] = "0";
constexpr char kListCount[] = "10";
constexpr char kPlaceholderImage[] = "ico_default";

// The categories a reply brings, without those that have no name to show.
ManagerGlobeUntil::Categories namedCategories(const NewsCategoryModel& model) {
    ManagerGlobeUntil::Categories categories;
    for (const auto& category : model.dATAS()) {
        // A category whose name is absent or empty is skipped. Each kept one is stored through its
        // copy().
        if (const auto name = category->nAME(); name && !name->empty()) {
            categories.push_back(category->copy());
        }
    }
    return categories;
}

}  // namespace

void HomeViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    // Rows start empty, so the first list request shows the loading indicator.
    homeListArr_.clear();

    const platform::Rect bounds = view()->bounds();
    // The table's height leaves out both the tab bar and the navigation bar.
    tableView_ = platform::View::make<platform::TableView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                       bounds.height() - kTabBarHeight - platform::NavigationBar::defaultHeight()),
        platform::TableViewStyle::Plain);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The table and the refresh header hold the screen only weakly.
    auto self = platform::weakSelf(this).lock();
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    view()->addSubview(tableView_);
    // Pulling down calls headerRereshing. The pull-down ends through endListLoad when the list
    // reply comes back.
    platform::RefreshHeader::attach(*tableView_, {})
        ->setRefreshingTarget(std::weak_ptr<HomeViewController>(self), &HomeViewController::headerRereshing);

    // Banners load here once, and again only on a pull-down. The list, by contrast, reloads on
    // every appearance.
    requestAd();
}

void HomeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Articles read meanwhile show in the read colours.
    tableView_->reloadData();
    TabBarHost::hideFilterView(false, true);
}

void HomeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The list and the categories reload on every appearance, not just the first.
    requestHomeListData();
    requestNewsCategory();
    PageView::begin(kPageViewName, *this);
    presentLaunchMessage();
}

void HomeViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // Pairs with PageView::begin in viewDidAppear, so each visit is timed from appearing to
    // disappearing.
    PageView::end(kPageViewName, *this);
}

void HomeViewController::headerRereshing() {
    requestAd();
    requestHomeListData();
}

void HomeViewController::requestAd() {
    BannerService::requestAd(this, kAdPlace, [](HomeViewController& self, const BannerService::Banners& ads) {
        self.optionScrollLoopViewWithImgs(ads);
    });
}

void HomeViewController::requestHomeListData() {
    // An indicator left over from an earlier request is hidden first, so two never stack. A new
    // one is shown only while there are no rows, so a refresh keeps existing rows usable.
    HudPresenter::shared().hideAMHud();
    if (homeListArr_.empty()) {
        HudPresenter::shared().showAMHudInView(*view());
    }
    ServerCall::send<HomeListModel>(
        this, OperationId::KVR4115,
        {{protocol::kFieldStartPos, kListStart}, {protocol::kFieldCount, kListCount}},
        FailurePolicy::ShowRefusalOrTimeout, [](HomeViewController& self, const ReplyOutcome& outcome) {
            // A failed or empty reply leaves the rows as they were.
            if (const auto list = outcome.record<HomeListModel>()) {
                self.homeListArr_ = list->dATAS();
                self.tableView_->reloadData();
            }
            // Whatever came, or if nothing went out, the load is over.
            self.endListLoad();
        });
}

void HomeViewController::requestNewsCategory() {
    // The categories are the whole app's: they are taken even when the screen has gone.
    ServerCall::sendJudged<NewsCategoryModel>(
        OperationId::KVR4110, {}, FailurePolicy::Silent, FailureReport::ByRow,
        [](const ReplyOutcome& outcome) {
            if (const auto categories = outcome.record<NewsCategoryModel>()) {
                ManagerGlobeUntil::sharedManager().setNewsCategory(namedCategories(*categories));
            }
        });
}

void HomeViewController::endListLoad() {
    // The header is looked up rather than kept, and the call is skipped when none is attached.
    if (auto* header = platform::RefreshHeader::of(*tableView_)) {
        header->endRefreshing();
    }
    HudPresenter::shared().hideAMHud();
}

void HomeViewController::optionScrollLoopViewWithImgs(const std::vector<std::shared_ptr<AdDATAS>>& ads) {
    // The strip it replaces leaves the window, which stops its advance; nothing else holds it.
    bannerView_ =
        AdBannerItems::strip(ads, std::weak_ptr<BannerCarouselViewDelegate>(platform::weakSelf(this)));
    tableView_->setTableHeaderView(bannerView_);
}

bool HomeViewController::didSelectItem(BannerCarouselView& /*view*/,
                                       const std::shared_ptr<BannerCarouselItem>& item) {
    // A null item is ignored, and true is returned either way.
    if (item) {
        ScreenNavigator::shared().pushArticle(navigationController().get(),
                                              AdBannerItems::articleForAd(item->adData().get()));
    }
    return true;
}

bool HomeViewController::currentItem(BannerCarouselView& /*view*/, int /*index*/) {
    // Every index is accepted.
    return true;
}

std::optional<double> HomeViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                  platform::IndexPath /*indexPath*/) {
    return ListTableViewCell::kRowHeight;
}

int HomeViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(homeListArr_.size());
}

std::shared_ptr<platform::TableViewCell> HomeViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // at() relies on the row count coming from homeListArr_.size(), so the asked row exists.
    const auto& article = homeListArr_.at(static_cast<std::size_t>(indexPath.row));
    // The read flag makes the cell use the read colours for an article already opened.
    return ListTableViewCell::rowCell(tableView, article, kPlaceholderImage,
                                      ManagerGlobeUntil::sharedManager().isNewsRead(article->iDProperty()));
}

void HomeViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                 platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The row is checked because the list can be replaced between the table's last reload and the
    // tap.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < homeListArr_.size()) {
        ScreenNavigator::shared().pushArticle(navigationController().get(),
                                              homeListArr_[static_cast<std::size_t>(indexPath.row)]);
    }
}

void HomeViewController::presentLaunchMessage() {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    const ManagerGlobeUntil::Message message = state.currentShowMsgDic();
    // With no launch message, there is nothing to show.
    if (!message) {
        return;
    }
    // The stored entry is this same message: it counts as read from now on.
    if (!PushMessage::isRead(*message)) {
        // The message is marked read at most once, and the notification list is refreshed only
        // when the flag changes.
        PushMessage::setRead(*message, true);
        state.updataNotificationListData();
    }
    auto detail = ScreenNavigator::shared().messageScreen(message);
    // If no screen is made for the message, it stays stored and the next appearance tries again.
    if (!detail) {
        return;
    }
    // The message is cleared only after the presentation completes, so it is shown only once.
    presentViewController(platform::NavigationController::withRoot(detail), true,
                          [] { ManagerGlobeUntil::sharedManager().setCurrentShowMsgDic(nullptr); });
}

}  // namespace marlevo
