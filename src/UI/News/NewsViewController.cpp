/*
 * Builds the news tab's home screen and keeps it filled from three server requests: banners, the
 * newest articles and the categories. viewDidLoad makes the table with this controller as its
 * delegate and data source, attaches the pull-down header and starts the category and banner
 * requests, and viewDidAppear asks for articles on every appearance. The rows live in the
 * process-wide list that newsListArr returns, so the table reads shared state, and dataLastTime_
 * marks the newest article held so that each request asks only for what came after it. The
 * category bar is rebuilt as the section header on each reload; its buttons, the banners and the
 * rows each push another screen.
 */
#include "src/UI/News/NewsViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/HomeListModel.h"
#include "src/Core/Model/NewsCategoryModel.h"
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
#include "src/UI/News/NewsCategoryDividers.h"
#include "src/UI/News/NewsListViewController.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// Taken off the view's height, with the navigation bar's height, to size the table.
constexpr double kTabBarHeight = 49;
constexpr double kNavigationBarHeight = 64;
constexpr double kOldNavigationBarHeight = 44;
// From this system major version on, 64 points are taken off for the navigation bar instead of 44.
constexpr int kFirstFullScreenMajorVersion = 7;
constexpr char kAdPlace[] = "1";
// Each list request asks for up to 20 articles from position 0, counted after the time mark.
constexpr char kListStart[] = "0";
constexpr char kListCount[] = "20";
constexpr char kPlaceholderImage[] = "ico_default@2x";

// The category bar.
constexpr double kBarWidth = 320;
constexpr double kBarHeight = 40;
// Up to this many categories share the bar's 320 points; more go on a strip that scrolls, each
// button 106 wide.
constexpr long long kMostFixedButtons = 3;
constexpr double kScrollingButtonWidth = 106;
constexpr char kButtonFont[] = "Helvetica";
constexpr double kButtonFontSize = 16;
constexpr char kButtonTitleColour[] = "666666";
constexpr char kDividerImage[] = "toubu_segment";
// x is measured back from the button's right edge: the divider is 1 wide, at width − 1, from y
// 11.5 with height 17.
constexpr platform::Rect kDividerFrameFromRight{1, 11.5, 1, 17};
constexpr char kLineImage[] = "news_line_center";
constexpr platform::Rect kLineFrame{0, 39, 320, 0.5};

double navigationBarHeight() {
    return platform::AppEnvironment::current().device().systemMajorVersion() >= kFirstFullScreenMajorVersion
               ? kNavigationBarHeight
               : kOldNavigationBarHeight;
}

}  // namespace

ManagerGlobeUntil::Articles& NewsViewController::newsListArr() const {
    return ManagerGlobeUntil::sharedManager().newsHomeListArr();
}

// Rows already in the shared list, from an earlier visit, set the mark at once, so the first
// request asks only for newer ones; a front row without a time leaves no mark.
void NewsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    if (!newsListArr().empty()) {
        dataLastTime_ = newsListArr().front()->cREATETIME();
    }
    newsCategory_.clear();
    requestNewsCategory();

    const platform::Rect bounds = view()->bounds();
    // On a 568-point view with a system of major version 7 or later, the table is 568 − 49 − 64 =
    // 455 high.
    newsTableView_ = platform::View::make<platform::TableView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                       bounds.height() - kTabBarHeight - navigationBarHeight()),
        platform::TableViewStyle::Plain);
    newsTableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    newsTableView_->setShowsVerticalScrollIndicator(false);
    newsTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The table holds its delegate and data source weakly, so this strong reference is only for
    // the conversions.
    auto self = platform::weakSelf(this).lock();
    newsTableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    newsTableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    view()->addSubview(newsTableView_);
    platform::RefreshHeader::attach(*newsTableView_, {})
        ->setRefreshingTarget(std::weak_ptr<NewsViewController>(self), &NewsViewController::headerRereshing);

    // The articles are not asked for here: viewDidAppear does that on each appearance, the first
    // one included.
    requestAd();
}

void NewsViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    HudPresenter::shared().hideAMHud();
    // Articles read meanwhile show in the read colours.
    newsTableView_->reloadData();
}

void NewsViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Asks for articles newer than the mark on each appearance.
    requestNewsListData();
    TabBarHost::hideFilterView(false, true);
    PageView::begin(kPageViewName, *this);
}

void NewsViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // Closes the page view opened in viewDidAppear; the two calls go in pairs.
    PageView::end(kPageViewName, *this);
}

void NewsViewController::headerRereshing() {
    requestAd();
    requestNewsListData();
    requestNewsCategory();
}

void NewsViewController::requestAd() {
    BannerService::requestAd(this, kAdPlace, [](NewsViewController& self, const BannerService::Banners& ads) {
        self.optionScrollLoopViewWithImgs(ads);
    });
}

void NewsViewController::requestNewsListData() {
    // The loading HUD shows only while no rows are held; later loads show at most the pull-down
    // indicator.
    if (newsListArr().empty()) {
        HudPresenter::shared().showAMHudInView(*view());
    }
    ServerCall::send<HomeListModel>(this, OperationId::KVR4112,
                                    {{protocol::kFieldStartPos, kListStart},
                                     {protocol::kFieldCount, kListCount},
                                     {protocol::kFieldLastTime, dataLastTime_.value_or("")}},
                                    FailurePolicy::ShowRefusalOrTimeout,
                                    [](NewsViewController& self, const ReplyOutcome& outcome) {
                                        // No record, as on a failed or refused call, leaves the
                                        // rows and the mark as they are.
                                        if (const auto list = outcome.record<HomeListModel>()) {
                                            self.mergeNewest(list->dATAS());
                                        }
                                        // Whatever came, or if nothing went out, the load is over.
                                        self.endListLoad();
                                    });
}

void NewsViewController::mergeNewest(const std::vector<std::shared_ptr<HomeListDATAS>>& items) {
    // An empty reply changes nothing: no reload, and the mark stays.
    if (items.empty()) {
        return;
    }
    auto& rows = newsListArr();
    // With a mark, the new items are newer and go on top in their own order; with none, they go
    // after any rows without a time. Held [B at t2], reply [D at t4, C at t3] gives [D, C, B].
    if (dataLastTime_) {
        rows.insert(rows.begin(), items.begin(), items.end());
    } else {
        rows.insert(rows.end(), items.begin(), items.end());
    }
    // A first item without a time keeps the mark there is.
    if (auto newest = items.front()->cREATETIME(); newest && !newest->empty()) {
        dataLastTime_ = std::move(newest);
    }
    newsTableView_->reloadData();
}

void NewsViewController::endListLoad() {
    // The header can be missing, so it is looked up and ended only if it is there.
    if (auto* header = platform::RefreshHeader::of(*newsTableView_)) {
        header->endRefreshing();
    }
    HudPresenter::shared().hideAMHud();
}

void NewsViewController::requestNewsCategory() {
    // Silent failure: a failed category call shows nothing and keeps the categories there are.
    ServerCall::send<NewsCategoryModel>(
        this, OperationId::KVR4110, {}, FailurePolicy::Silent,
        [](NewsViewController& self, const ReplyOutcome& outcome) {
            const auto model = outcome.record<NewsCategoryModel>();
            if (!model) {
                return;
            }
            // The whole list is replaced, never merged, so a category the server drops leaves the
            // bar.
            self.newsCategory_.clear();
            for (const auto& category : model->dATAS()) {
                // A category without a name has no title to show.
                if (const auto name = category->nAME(); name && !name->empty()) {
                    self.newsCategory_.push_back(category);
                }
            }
            // The filtered list is published process-wide as well, for other screens.
            ManagerGlobeUntil::sharedManager().setNewsCategory(self.newsCategory_);
            // A reload rebuilds the section header, and with it the bar's buttons.
            self.newsTableView_->reloadData();
        });
}

void NewsViewController::sectionHeaderBtnAction(platform::Button& sender) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto list = platform::ViewController::make<NewsListViewController>();
    // The button's tag is its category's index, set when the bar is built.
    list->setCurrentIndex(sender.tag());
    // A copy: a later category reply changes this screen's list, not the one the other shows.
    std::vector<std::shared_ptr<Record>> categories(newsCategory_.begin(), newsCategory_.end());
    list->setDatasArray(std::move(categories));
    navigation->pushViewController(list, true);
}

void NewsViewController::optionScrollLoopViewWithImgs(const std::vector<std::shared_ptr<AdDATAS>>& ads) {
    // The strip it replaces leaves the window, which stops its advance; nothing else holds it.
    bannerView_ =
        AdBannerItems::strip(ads, std::weak_ptr<BannerCarouselViewDelegate>(platform::weakSelf(this)));
    // Swapping the header view puts the new strip in place and takes the old one out.
    newsTableView_->setTableHeaderView(bannerView_);
}

bool NewsViewController::didSelectItem(BannerCarouselView& /*view*/,
                                       const std::shared_ptr<BannerCarouselItem>& item) {
    // A null item opens nothing; the tap counts as handled either way.
    if (item) {
        ScreenNavigator::shared().pushArticle(navigationController().get(),
                                              AdBannerItems::articleForAd(item->adData().get()));
    }
    return true;
}

bool NewsViewController::currentItem(BannerCarouselView& /*view*/, int /*index*/) {
    return true;
}

std::optional<double> NewsViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                  platform::IndexPath /*indexPath*/) {
    return ListTableViewCell::kRowHeight;
}

int NewsViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(newsListArr().size());
}

std::optional<double> NewsViewController::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                                   int /*section*/) {
    // Without categories the header is 0 high, so no bar shows.
    return newsCategory_.empty() ? 0 : kBarHeight;
}

std::shared_ptr<platform::View> NewsViewController::viewForHeaderInSection(platform::TableView& /*tableView*/,
                                                                           int /*section*/) {
    auto bar = platform::View::make<platform::View>(platform::Rect(0, 0, kBarWidth, kBarHeight));
    bar->setBackgroundColor(platform::Color::white());

    const long long count = static_cast<long long>(newsCategory_.size());
    double width = kScrollingButtonWidth;
    std::shared_ptr<platform::View> holder = bar;
    std::shared_ptr<platform::ScrollView> strip;
    // Each build drops the dividers of the last one; only a scrolling bar makes new ones.
    categoryDividers_.reset();
    if (count <= kMostFixedButtons) {
        // Fixed buttons share the bar evenly, rounded down: 3 give floor(320 / 3) = 106, 2 give
        // 160; max keeps 0 from dividing, though then no buttons are made.
        width = std::floor(kBarWidth / static_cast<double>(std::max(count, 1LL)));
    } else {
        strip = platform::View::make<platform::ScrollView>(bar->frame());
        strip->setShowsHorizontalScrollIndicator(false);
        strip->setBounces(false);
        // Content is 106 per category: 5 give 530 points, of which 320 show at a time.
        strip->setContentSize(platform::Size(kScrollingButtonWidth * static_cast<double>(count), kBarHeight));
        bar->addSubview(strip);
        holder = strip;
        categoryDividers_ = std::make_shared<NewsCategoryDividers>();
    }
    const platform::Font buttonFont = platform::Font::named(kButtonFont, kButtonFontSize);
    // Where category i's title lies in the bar (or the strip), centred in its button.
    const auto titleEdges = [&](long long i) {
        const std::string title = newsCategory_[static_cast<std::size_t>(i)]->nAME().value_or("");
        // Capped at the button's width. Width 106 with a title 64 wide gives, for i = 1, left 106
        // + 21 = 127 and right 191.
        const double titleWidth = std::min(width, platform::TextMetrics::lineWidth(title, buttonFont));
        const double left = width * static_cast<double>(i) + (width - titleWidth) / 2;
        return std::pair{left, left + titleWidth};
    };

    auto self = platform::weakSelf(this).lock();
    for (long long i = 0; i < count; ++i) {
        auto button = platform::View::make<platform::Button>(
            platform::Rect(width * static_cast<double>(i), 0, width, kBarHeight));
        button->setTitle(newsCategory_[static_cast<std::size_t>(i)]->nAME().value_or(""));
        button->titleLabel().setFont(buttonFont);
        button->setTitleColor(colorWithHexString(kButtonTitleColour));
        // sectionHeaderBtnAction reads the tag as the category's index.
        button->setTag(static_cast<int>(i));
        button->addTarget(
            this,
            platform::bindWeak(self,
                               [](NewsViewController& screen, platform::Control& sender) {
                                   screen.sectionHeaderBtnAction(static_cast<platform::Button&>(sender));
                               }),
            platform::ControlEventTouchUpInside);
        // Each button but the last gets a divider at its right edge.
        if (i < count - 1) {
            auto divider = platform::View::make<platform::ImageView>(
                platform::Rect(width - kDividerFrameFromRight.x(), kDividerFrameFromRight.y(),
                               kDividerFrameFromRight.width(), kDividerFrameFromRight.height()));
            divider->setImage(platform::Picture::named(kDividerImage));
            divider->setBackgroundColor(platform::Color::clear());
            button->addSubview(divider);
            // A scrolling bar also hands its dividers the gap between this title's right edge and
            // the next title's left edge.
            if (categoryDividers_) {
                categoryDividers_->add(divider, titleEdges(i).second, titleEdges(i + 1).first);
            }
        }
        holder->addSubview(button);
    }
    if (strip && categoryDividers_) {
        // Called once before the strip is first scrolled, so the dividers start in the state for
        // the bar at rest.
        categoryDividers_->scrollViewDidScroll(*strip);
        strip->setDelegate(categoryDividers_);
    }

    // The line goes on the bar, not the strip, so it stays still while the strip scrolls.
    auto line = platform::View::make<platform::ImageView>(kLineFrame);
    line->setImage(platform::Picture::named(kLineImage));
    bar->addSubview(line);
    return bar;
}

std::shared_ptr<platform::TableViewCell> NewsViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // at() rather than [], so a row past the shared list's end throws instead of reading beyond
    // it.
    const auto& article = newsListArr().at(static_cast<std::size_t>(indexPath.row));
    return ListTableViewCell::rowCell(tableView, article, kPlaceholderImage,
                                      ManagerGlobeUntil::sharedManager().isNewsRead(article->iDProperty()));
}

void NewsViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                 platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The row is checked against the shared list, which a reply may have changed.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < newsListArr().size()) {
        ScreenNavigator::shared().pushArticle(navigationController().get(),
                                              newsListArr()[static_cast<std::size_t>(indexPath.row)]);
    }
}

}  // namespace marlevo
