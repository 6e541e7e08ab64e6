#include "src/UI/App/AppDetailViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/TextView.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/CommentListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/UrlConfig.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailHeadView.h"
#include "src/UI/App/AppDetailInfoView.h"
#include "src/UI/App/AppDetailPage.h"
#include "src/UI/App/AppDetailPageBar.h"
#include "src/UI/App/AppRatingStatsView.h"
#include "src/UI/App/AppRatingsPage.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/App/RatingBar.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ContentSharing.h"
#include "src/UI/Base/DetailBarButton.h"
#include "src/UI/Base/DetailShareMenu.h"
#include "src/UI/Base/FavouriteService.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/KeyboardComposerView.h"
#include "src/UI/Base/PartMember.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

// Field values.
constexpr char kShareActionPath[] = "appShareAction?id=";

// Texts.
constexpr char kDetailCommentPosted[] = "评论发布成功";
constexpr char kFootDownload[] = "下载";
constexpr char kFootAppraise[] = "我来评价";

// Images.
constexpr char kSearchImage[] = "search";
constexpr char kMoreImage[] = "geng_duo";
constexpr char kFootBackground[] = "bottom_bg";
constexpr char kFootButtonImage[] = "footbtn640";

// Layout.
constexpr double kFootHeight = 49;
constexpr double kRefitDelay = 0.3;

}  // namespace

AppDetailViewController::AppDetailViewController()
    : detailPage_(std::make_shared<AppDetailPage>()),
      ratingsPage_(std::make_shared<AppRatingsPage>()),
      pages_(detailPage_, ratingsPage_) {}

AppDetailViewController::~AppDetailViewController() = default;

const std::shared_ptr<platform::TextView>& AppDetailViewController::commentTextView() const {
    return partMember(commentView(), &KeyboardComposerView::textView);
}

std::string AppDetailViewController::objectId() const {
    return appListData_ ? appListData_->iDProperty().value_or("") : std::string();
}

double AppDetailViewController::navigationBarHeight() const {
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7 ? 44 : 64;
}

void AppDetailViewController::showText(const std::string& text) {
    HudPresenter::shared().showTextHUDWithMsg(text, view().get());
}

// ---- Building

void AppDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    addBackNavItem();
    optionNavItem();
    optionMoreBtns();
    optionHeadView();
    optionRootTableView();
    optionFootView();
    optionCommentView();

    rootTableView_->setTableHeaderView(headView_);
    commentEntry_->composer()->endWritingOnTapIn(*rootTableView_);
}

void AppDetailViewController::optionNavItem() {
    auto makeButton = [this](int tag, const char* picture) {
        auto button = DetailBarButton::make(picture);
        button->setTag(tag);
        button->addTarget(this,
                          platform::bindWeak(this,
                                             [](AppDetailViewController& screen, platform::Control& sender) {
                                                 screen.moreBtnAction(static_cast<platform::Button&>(sender));
                                             }),
                          platform::ControlEventTouchUpInside);
        return button;
    };
    searchBtn_ = makeButton(0, kSearchImage);
    shareBtn_ = makeButton(1, kMoreImage);
    platform::BarButtonItem share;
    share.customView = shareBtn_;
    platform::BarButtonItem searchItem;
    searchItem.customView = searchBtn_;
    navigationItem().setRightBarButtonItems({share, searchItem});
}

void AppDetailViewController::optionMoreBtns() {
    favourite_ = DetailToggle::create(DetailToggle::kFavourite, DetailToggle::HudDismissal::Shared, view(),
                                      platform::bindWeak(this, [](AppDetailViewController& screen) {
                                          if (screen.isLogin()) {
                                              screen.requestShouCang(!screen.favourite_->isOn());
                                          }
                                      }));
    auto self = platform::sharedSelf(this);
    shareMenu_ = DetailShareMenu::create(self, std::weak_ptr<DetailShareSource>(self));
    if (const std::optional<std::string> base = UrlConfig::baseUrl()) {
        shareLinkBase_ = *base + kShareActionPath;
    }
}

void AppDetailViewController::optionHeadView() {
    headView_ = AppDetailHeadView::create();
}

void AppDetailViewController::optionRootTableView() {
    const platform::Rect bounds = view()->bounds();
    rootTableView_ = platform::View::make<platform::TableView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                       bounds.height() - kFootHeight - navigationBarHeight()),
        platform::TableViewStyle::Plain);
    rootTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    rootTableView_->setBackgroundColor(view()->backgroundColor());
    rootTableView_->setShowsVerticalScrollIndicator(false);
    auto self = platform::sharedSelf(this);
    rootTableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    rootTableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    view()->addSubview(rootTableView_);
}

void AppDetailViewController::optionFootView() {
    footView_ = platform::View::make<platform::View>(
        platform::Rect(0, rootTableView_->frame().maxY(), kPageWidth, kFootHeight));
    view()->addSubview(footView_);
    auto background = platform::View::make<platform::ImageView>(footView_->bounds());
    background->setImageNamed(kFootBackground);
    footView_->addSubview(background);
    footBtn_ =
        platform::View::make<platform::Button>(platform::Rect(15, 10, footView_->frame().width() - 30, 35));
    if (auto picture = platform::Picture::named(kFootButtonImage)) {
        footBtn_->setBackgroundImage(picture->stretchable(platform::EdgeInsets{3, 3, 3, 3}));
    }
    footBtn_->setTitle(std::string(kFootDownload));
    footBtn_->addTarget(this,
                        platform::bindWeak(this, [](AppDetailViewController& screen,
                                                    platform::Control&) { screen.footBtnAction(); }),
                        platform::ControlEventTouchUpInside);
    footView_->addSubview(footBtn_);
}

void AppDetailViewController::optionCommentView() {
    commentEntry_ = std::make_shared<AppCommentEntry>(
        *view(), footView_->frame().maxY(),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.quXiaoBtnAction(); }),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.tiJiaoBtnAction(); }));
}

void AppDetailViewController::optionRootScrollView() {
    const platform::Rect bounds = view()->bounds();
    pages_.build(rootTableView_->frame(), view()->backgroundColor(),
                 platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                                bounds.height() - kFootHeight - navigationBarHeight()),
                 std::weak_ptr<platform::TableViewDelegate>(platform::sharedSelf(this)));
}

std::shared_ptr<platform::View> AppDetailViewController::optionRootTableSectionHeadView() {
    if (sectionHeaderView_) {
        return sectionHeaderView_;
    }
    sectionHeaderView_ = AppDetailPageBar::create(
        view()->frame().width(),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.detailBtnAction(); }),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.appraiseBtnAction(); }));
    changeSelectState();
    return sectionHeaderView_;
}

// ---- Appearance

void AppDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    commentEntry_->composer()->followKeyboard();
    TabBarHost::hideFilterView(true, true);
}

void AppDetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    platform::Analytics::shared().beginLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    requestAppDetailInfo();
    requestAppOtherData();
    requestAppCommentList();
}

void AppDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    commentEntry_->composer()->stopFollowingKeyboard();
    platform::Analytics::shared().endLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
}

void AppDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void AppDetailViewController::moreBtnAction(platform::Button& sender) {
    if (sender.tag() == 0) {
        auto search = platform::ViewController::make<AppSearchViewController>();
        search->setCurrentSearchType(0);
        if (auto navigation = navigationController()) {
            navigation->pushViewController(search, false);
        }
    } else if (sender.tag() == 1) {
        shareMenu_->show(view(), {favourite_->button()});
    }
}

bool AppDetailViewController::isLogin() {
    return ScreenNavigator::shared().loggedInElsePresent(*this);
}

bool AppDetailViewController::isShouCang(const std::string& status) {
    return !status.empty() && status == FavouriteService::kAdd;
}

void AppDetailViewController::changeShouCangBtnStateWith(bool favourite) {
    favourite_->show(favourite);
}

// ---- Requests and replies

void AppDetailViewController::requestAppDetailInfo() {
    ServerCall::send(this, OperationId::KVR3102, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
                     [](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             screen.applyDetail(outcome.reply());
                         }
                     });
}

void AppDetailViewController::applyDetail(const Value& reply) {
    summary_.apply(reply);
    changeShouCangBtnStateWith(isShouCang(summary_.favouriteStatus()));
    if (const std::optional<std::int64_t> stars = headView_->applyDetail(reply)) {
        if (const auto& stats = ratingsPage_->statsView()) {
            stats->showStars(*stars);
        }
    }
    detailPage_->applyDetail(reply);
    refitLater(detailRefit_);
}

void AppDetailViewController::requestAppOtherData() {
    ServerCall::send(this, OperationId::KVR3106, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
                     [](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             screen.optionTongJiWithData(outcome.reply());
                         }
                     });
}

void AppDetailViewController::optionTongJiWithData(const Value& reply) {
    if (const auto& stats = ratingsPage_->statsView()) {
        stats->applyStatistics(reply);
    }
}

void AppDetailViewController::requestAppCommentList() {
    ratingsPage_->load(objectId(), platform::bindWeak(this, [](AppDetailViewController& screen) {
                           screen.refitLater(screen.commentsRefit_);
                       }));
}

void AppDetailViewController::requestShouCang(bool add) {
    favourite_->switchFavourite(
        FavouriteService::Item::App, objectId(), add, FailurePolicy::ShowRefusalElseFailed,
        platform::bindWeak(this, [](AppDetailViewController& screen, bool on) {
            screen.summary_.setFavouriteStatus(on ? FavouriteService::kAdd : FavouriteService::kRemove);
        }));
}

std::optional<std::string> AppDetailViewController::downloadAddress() const {
    return summary_.downloadAddress(appListData_ ? appListData_->uRL().value_or("") : std::string());
}

void AppDetailViewController::footBtnAction() {
    if (currentTablePage_ != 0) {
        if (isLogin()) {
            commentEntry_->composer()->beginWriting();
        }
        return;
    }
    const std::optional<std::string> address = downloadAddress();
    if (address && AppDetailSummary::openDownload(*address)) {
        requestDownloadData();
    }
}

void AppDetailViewController::requestDownloadData() {
    // A counted download brings the detail up to date.
    ServerCall::send(this, OperationId::KVR3113, {{kFieldObjId, objectId()}},
                     FailurePolicy::ShowRefusalElseFailed,
                     [](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             screen.requestAppDetailInfo();
                         }
                     });
}

// ---- Pages

void AppDetailViewController::refitLater(platform::ScopedTimer& timer) {
    timer = platform::AppEnvironment::current().mainLoop().after(
        kRefitDelay,
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.resetRootScrollViewFrame(); }));
}

void AppDetailViewController::resetRootScrollViewFrame() {
    if (!pages_.scrollView()) {
        return;
    }
    pages_.refit(currentTablePage_);
    rootTableView_->reloadData();
}

void AppDetailViewController::detailBtnAction() {
    pages_.scrollTo(0);
    setCurrentTablePage(0);
}

void AppDetailViewController::appraiseBtnAction() {
    pages_.scrollTo(1);
    setCurrentTablePage(1);
}

void AppDetailViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (&scrollView != pages_.scrollView().get()) {
        return;
    }
    if (const std::optional<std::int64_t> page = pages_.restingPage()) {
        setCurrentTablePage(*page);
    }
}

void AppDetailViewController::setCurrentTablePage(std::int64_t page) {
    if (page == currentTablePage_) {
        return;
    }
    currentTablePage_ = page;
    resetRootScrollViewFrame();
    showPageFromItsTop();
    changeSelectState();
}

void AppDetailViewController::showPageFromItsTop() {
    // Scrolled past the header, the page bar is pinned and the old page's offset would cut the new
    // page's top under it: go back to where the bar reaches its pinned place. An offset above that
    // (the header still partly shown) stays; the reload has already kept it within the new page.
    if (!rootTableView_ || rootTableView_->numberOfSections() == 0) {
        return;
    }
    const double pinned = rootTableView_->rectForHeaderInSection(0).y();
    const platform::Point offset = rootTableView_->contentOffset();
    if (offset.y > pinned) {
        rootTableView_->setContentOffset(platform::Point(offset.x, pinned));
    }
}

void AppDetailViewController::changeSelectState() {
    const bool detail = currentTablePage_ == 0;
    if (sectionHeaderView_) {
        sectionHeaderView_->showPage(detail);
    }
    footBtn_->setTitle(std::string(detail ? kFootDownload : kFootAppraise));
}

// ---- Tables

int AppDetailViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return 1;
}

std::shared_ptr<platform::TableViewCell> AppDetailViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath /*indexPath*/) {
    static constexpr char kRootCellIdentifier[] = "_rootTableViewCell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kRootCellIdentifier);
    if (!cell) {
        cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                             kRootCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        optionRootScrollView();
        cell->contentView()->addSubview(pages_.scrollView());
    }
    return cell;
}

std::optional<double> AppDetailViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                       platform::IndexPath /*indexPath*/) {
    return pages_.height(currentTablePage_);
}

std::optional<double> AppDetailViewController::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                                        int /*section*/) {
    return AppDetailPageBar::kHeight;
}

std::shared_ptr<platform::View> AppDetailViewController::viewForHeaderInSection(
    platform::TableView& /*tableView*/, int /*section*/) {
    return optionRootTableSectionHeadView();
}

void AppDetailViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                      platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- Comment entry

void AppDetailViewController::cancelKeyBoard() {
    if (commentEntry_) {
        commentEntry_->composer()->endWriting();
    }
}

void AppDetailViewController::quXiaoBtnAction() {
    cancelKeyBoard();
}

void AppDetailViewController::tiJiaoBtnAction() {
    requestSendComment();
    cancelKeyBoard();
}

void AppDetailViewController::requestSendComment() {
    // When nothing went out, the text and the stars stay in the entry for another try.
    ServerCall::send(
        this, OperationId::KVR3101, commentEntry_->fields(objectId()),
        FailurePolicy::ShowRefusalElseFailedEvenUnsent,
        [](AppDetailViewController& screen, const ReplyOutcome& outcome) { screen.postReply(outcome); });
}

void AppDetailViewController::postReply(const ReplyOutcome& outcome) {
    if (!outcome.accepted()) {
        return;
    }
    // The server has the comment: the entry starts afresh.
    commentEntry_->startAfresh();
    requestAppCommentList();
    requestAppOtherData();
    requestAppDetailInfo();
    showText(kDetailCommentPosted);
}

// ---- Sharing

std::optional<std::string> AppDetailViewController::shareLink() const {
    return summary_.shareLink(shareLinkBase_);
}

std::optional<platform::ShareContent> AppDetailViewController::shareContentFor(
    platform::ShareTarget /*target*/) {
    if (!shareLink()) {
        platform::Log::info("AppDetailViewController: nothing to share before the application's detail");
        return std::nullopt;
    }
    return summary_.shareContent(shareLinkBase_);
}

void AppDetailViewController::shareFinished(const platform::ShareResult& result, bool throughEditView) {
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        showText(*message);
    }
}

}  // namespace marlevo
