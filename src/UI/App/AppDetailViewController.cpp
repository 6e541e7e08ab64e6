/*
 * Runs the app detail screen: a root table whose header is the head view, whose section header is
 * the page bar and whose one row holds a paging scroll view with the detail and ratings tables,
 * with a foot button and a comment panel below it. viewDidLoad builds the parts in the order each
 * needs. viewDidAppear sends the detail, statistics and comment requests, whose replies fill the
 * parts and schedule a delayed refit to the shown page's content height. currentTablePage_ decides
 * the root row's height, the foot button's action and the bar's selected segment.
 */
#include "src/UI/App/AppDetailViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/TextView.h"
#include "src/App/Base/ColorHex.h"
#include "src/App/Base/ContentSharing.h"
#include "src/App/Base/DetailShareMenu.h"
#include "src/App/Base/FavouriteService.h"
#include "src/App/Base/KeyboardComposerView.h"
#include "src/App/Base/ServerCall.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/CommentListModel.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/UrlConfig.h"
#include "src/UI/App/AppDetailHeadView.h"
#include "src/UI/App/AppDetailInfoView.h"
#include "src/UI/App/AppDetailKit.h"
#include "src/UI/App/AppDetailPage.h"
#include "src/UI/App/AppDetailPageBar.h"
#include "src/UI/App/AppRatingStatsView.h"
#include "src/UI/App/AppRatingsPage.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/App/AppStarsView.h"
#include "src/UI/App/RatingBar.h"
#include "src/UI/User/LoginViewController.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

// Reply keys of the detail reply.
constexpr char kDetailFavoriteStatus[] = "FAVORITE_STATUS";
constexpr char kDetailTwoDimensionCode[] = "TWO_DIMENSION_CODE";
constexpr char kDetailUrl[] = "URL";

// Field values.
constexpr const char* kFavouriteOn = FavouriteService::kAdd;
constexpr const char* kFavouriteOff = FavouriteService::kRemove;
// Appended to the configured base address; the app id follows it in shareLink.
constexpr char kShareActionPath[] = "appShareAction?id=";
// The schemes a download address may have.
constexpr const char* kDownloadSchemes[] = {"http", "https", "itms-services", "itms-apps"};

// Texts.
constexpr char kDetailLoading[] = "加载中";
constexpr char kDetailFavouriteAdded[] = "收藏成功";
constexpr char kDetailFavouriteRemoved[] = "取消收藏成功";
constexpr char kDetailCommentPosted[] = "评论发布成功";
constexpr char kFootDownload[] = "下载";
constexpr char kFootAppraise[] = "我来评价";
constexpr char kCommentHint[] = "轻点星星来评分";
constexpr char kCommentCancel[] = "取消";
constexpr char kCommentSubmit[] = "提交";
constexpr char kDetailShareText[] = "我在Marlevo上发现了'%@',可以来这里下载%@";

// Images.
constexpr char kSearchImage[] = "search";
constexpr char kMoreImage[] = "geng_duo";
constexpr char kFootBackground[] = "bottom_bg";
constexpr char kFootButtonImage[] = "footbtn640";
constexpr char kCancelNormal[] = "quxiao_normal";
constexpr char kCancelPressed[] = "quxiao_click";
constexpr char kSubmitNormal[] = "tijiao_normal";
constexpr char kSubmitPressed[] = "tijiao_click";

// Layout.
constexpr double kFootHeight = 49;
constexpr double kBarButtonSide = 44;
constexpr double kSearchImageShift = 10;
// The height of the root row and of the scroll view before the page tables exist.
constexpr double kPageDefaultHeight = 300;
constexpr double kCommentPanelHeight = 180;
// Seconds between a reply's reload and the refit that reads the tables' content heights.
constexpr double kRefitDelay = 0.3;

// True only when the address's scheme matches one of the four listed exactly.
bool appIsDownloadScheme(const std::string& url) {
    const std::string scheme = platform::Url::scheme(url);
    return std::any_of(std::begin(kDownloadSchemes), std::end(kDownloadSchemes),
                       [&](const char* allowed) { return scheme == allowed; });
}

bool appIsLoggedIn() {
    // Logged in means the shared manager holds a token; the token's value is not looked at.
    return ManagerGlobeUntil::sharedManager().token().has_value();
}

// What a part's accessor gives before the part is made.
template <typename T>
const T& appNone() {
    // One default-constructed value per type, made on first use, so an accessor can return a
    // reference to an empty pointer or vector before its part exists.
    static const T none{};
    return none;
}

}  // namespace

AppDetailViewController::AppDetailViewController()
    : detailPage_(std::make_shared<AppDetailPage>()), ratingsPage_(std::make_shared<AppRatingsPage>()) {}

AppDetailViewController::~AppDetailViewController() = default;

// ---- The parts' views

const std::shared_ptr<platform::ImageView>& AppDetailViewController::headIconImgView() const {
    // Each accessor below forwards to the part that owns the view and gives the empty value while
    // that part is unmade.
    return headView_ ? headView_->iconView() : appNone<std::shared_ptr<platform::ImageView>>();
}

const std::shared_ptr<AppStarsView>& AppDetailViewController::headStarView() const {
    return headView_ ? headView_->starView() : appNone<std::shared_ptr<AppStarsView>>();
}

const std::shared_ptr<platform::Label>& AppDetailViewController::headTitleLabel() const {
    return headView_ ? headView_->titleLabel() : appNone<std::shared_ptr<platform::Label>>();
}

const std::shared_ptr<platform::Label>& AppDetailViewController::headDownNumLabel() const {
    return headView_ ? headView_->downloadsLabel() : appNone<std::shared_ptr<platform::Label>>();
}

const std::shared_ptr<platform::Label>& AppDetailViewController::headCompanyLabel() const {
    return headView_ ? headView_->sourceLabel() : appNone<std::shared_ptr<platform::Label>>();
}

const std::shared_ptr<platform::Button>& AppDetailViewController::detailSegmentBtn() const {
    return sectionHeaderView_ ? sectionHeaderView_->detailButton()
                              : appNone<std::shared_ptr<platform::Button>>();
}

const std::shared_ptr<platform::Button>& AppDetailViewController::appraiseSegmentBtn() const {
    return sectionHeaderView_ ? sectionHeaderView_->ratingsButton()
                              : appNone<std::shared_ptr<platform::Button>>();
}

const std::shared_ptr<platform::ImageView>& AppDetailViewController::selectedLineImgView() const {
    return sectionHeaderView_ ? sectionHeaderView_->marker()
                              : appNone<std::shared_ptr<platform::ImageView>>();
}

const std::shared_ptr<platform::SharePanel>& AppDetailViewController::activityView() const {
    return shareMenu_ ? shareMenu_->panel() : appNone<std::shared_ptr<platform::SharePanel>>();
}

// The ratings page exists from construction, but its stats view may still be empty, hence the
// check.
const std::shared_ptr<platform::Label>& AppDetailViewController::lbTongjiFen() const {
    const auto& stats = ratingsPage_->statsView();
    return stats ? stats->scoreLabel() : appNone<std::shared_ptr<platform::Label>>();
}

const std::shared_ptr<platform::Label>& AppDetailViewController::lbTongjiPeople() const {
    const auto& stats = ratingsPage_->statsView();
    return stats ? stats->peopleLabel() : appNone<std::shared_ptr<platform::Label>>();
}

const std::shared_ptr<AppStarsView>& AppDetailViewController::tongJiStarView() const {
    const auto& stats = ratingsPage_->statsView();
    return stats ? stats->starView() : appNone<std::shared_ptr<AppStarsView>>();
}

const std::vector<std::shared_ptr<platform::GradientProgressBar>>& AppDetailViewController::gradeBars()
    const {
    const auto& stats = ratingsPage_->statsView();
    return stats ? stats->gradeBars()
                 : appNone<std::vector<std::shared_ptr<platform::GradientProgressBar>>>();
}

const std::vector<std::shared_ptr<platform::Label>>& AppDetailViewController::gradeLabels() const {
    const auto& stats = ratingsPage_->statsView();
    return stats ? stats->gradeLabels() : appNone<std::vector<std::shared_ptr<platform::Label>>>();
}

const std::shared_ptr<platform::TextView>& AppDetailViewController::commentTextView() const {
    return commentView_ ? commentView_->textView() : appNone<std::shared_ptr<platform::TextView>>();
}

std::string AppDetailViewController::objectId() const {
    // Empty when there is no record or the record has no id; requests then send an empty object
    // id.
    return appListData_ ? appListData_->iDProperty().value_or("") : std::string();
}

double AppDetailViewController::navigationBarHeight() const {
    // The bar is 44 high on system versions below 7 and 64 otherwise; the root table's height is
    // reduced by this amount.
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7 ? 44 : 64;
}

void AppDetailViewController::showText(const std::string& text) {
    ManagerGlobeUntil::sharedManager().showTextHUDWithMsg(text, view().get());
}

// ---- Building

void AppDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    addBackNavItem();
    optionNavItem();
    optionMoreBtns();
    // The head view is made here, before the end of viewDidLoad sets it as the root table's
    // header.
    optionHeadView();
    optionRootTableView();
    optionFootView();
    optionCommentView();

    rootTableView_->setTableHeaderView(headView_);
    commentView_->endWritingOnTapIn(*rootTableView_);
}

void AppDetailViewController::optionNavItem() {
    // makeButton gives a 44-point square button whose tap goes to moreBtnAction.
    auto makeButton = [this](int tag) {
        auto button =
            platform::View::make<platform::Button>(platform::Rect(0, 0, kBarButtonSide, kBarButtonSide));
        button->setTag(tag);
        button->addTarget(this,
                          platform::bindWeak(this,
                                             [](AppDetailViewController& screen, platform::Control& sender) {
                                                 screen.moreBtnAction(static_cast<platform::Button&>(sender));
                                             }),
                          platform::ControlEventTouchUpInside);
        return button;
    };
    searchBtn_ = makeButton(0);
    shareBtn_ = makeButton(1);
    const platform::Rect bounds = searchBtn_->bounds();
    auto search = platform::View::make<platform::ImageView>(platform::Picture::named(kSearchImage));
    search->sizeToFit();
    search->setCenter(platform::Point(bounds.midX() + kSearchImageShift, bounds.midY()));
    searchBtn_->addSubview(search);
    // The icon shows over the share button, 54 points right of the search button's centre; it
    // lies in the share button so that the taps made on it reach that button.
    auto more = platform::View::make<platform::ImageView>(platform::Picture::named(kMoreImage));
    more->sizeToFit();
    more->setCenter(platform::Point(bounds.midX() + kSearchImageShift, bounds.midY()));
    shareBtn_->addSubview(more);
    platform::BarButtonItem share;
    share.customView = shareBtn_;
    platform::BarButtonItem searchItem;
    searchItem.customView = searchBtn_;
    navigationItem().setRightBarButtonItems({share, searchItem});
}

void AppDetailViewController::optionMoreBtns() {
    shouCangBtn_ = ContentSharing::button(ContentSharing::kFavouriteOff,
                                          platform::bindWeak(this, [](AppDetailViewController& screen) {
                                              // A tap while logged out opens the login screen and
                                              // changes nothing; while logged in, it asks for the
                                              // opposite of the current state.
                                              if (screen.isLogin()) {
                                                  screen.requestShouCang(!isShouCang(screen.shouCangStatus_));
                                              }
                                          }));
    auto self = platform::sharedSelf(this);
    shareMenu_ = DetailShareMenu::create(self, std::weak_ptr<DetailShareSource>(self));
    // Without a configured base the link base stays empty, so shareLink gives none and sharing is
    // refused.
    if (const std::optional<std::string> base = UrlConfig::baseUrl()) {
        shareLinkBase_ = *base + kShareActionPath;
    }
}

void AppDetailViewController::optionHeadView() {
    headView_ = AppDetailHeadView::create();
}

void AppDetailViewController::optionRootTableView() {
    const platform::Rect bounds = view()->bounds();
    // For example, a 568-high view with a 64-point bar gives 568 − 49 − 64 = 455, leaving room for
    // the 49-point foot.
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
    // The entry with the stars and their hint over the text.
    const double width = view()->frame().width();
    commentView_ = platform::View::make<KeyboardComposerView>(
        platform::Rect(0, footView_->frame().maxY(), width, kCommentPanelHeight));
    commentView_->setBackgroundColor(colorWithHexString("d8d9da"));
    view()->addSubview(commentView_);

    starBar_ = platform::View::make<RatingBar>(platform::Rect(0, 15, 180, 30));
    starBar_->setBackgroundColor(platform::Color::clear());
    starBar_->setStarNumber(5);
    starBar_->setCenter(platform::Point(width / 2, 30));
    // The stars and the hint are inserted at indexes 0 and 1, ahead of the panel's own subviews,
    // rather than appended.
    commentView_->insertSubview(starBar_, 0);

    auto hint = AppDetailKit::label(platform::Rect(0, 50, width, 15), platform::Font::systemFont(15),
                                    colorWithHexString("333333"));
    hint->setText(kCommentHint);
    hint->setTextAlignment(platform::TextAlignment::Center);
    commentView_->insertSubview(hint, 1);

    // Layout from top to bottom: stars from 15 to 45, hint at 50, text from 70 to 130, buttons
    // from 135 to 170, all within the 180-point panel.
    commentView_->textView()->setFrame(platform::Rect(15, 70, width - 30, 60));
    commentView_->textView()->setBackgroundColor(platform::Color::white());

    auto style = [](platform::Button& button, double x, const char* title, const char* normal,
                    const char* pressed) {
        button.setFrame(platform::Rect(x, 135, 102, 35));
        button.setTitle(std::string(title));
        button.setBackgroundImage(std::string_view(normal));
        button.setBackgroundImage(std::string_view(pressed), platform::ControlStateHighlighted);
    };
    style(*commentView_->cancelButton(), 15, kCommentCancel, kCancelNormal, kCancelPressed);
    // width − 117 mirrors cancel's 15-point inset, since 117 = 102 + 15; on a 320-wide view that
    // is x 203.
    style(*commentView_->submitButton(), width - 117, kCommentSubmit, kSubmitNormal, kSubmitPressed);
    commentView_->setActions(
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.quXiaoBtnAction(); }),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.tiJiaoBtnAction(); }));
}

void AppDetailViewController::optionRootScrollView() {
    // Made once, from the first root cell; later cells reuse the cell that already holds it.
    if (rootScrollView_) {
        return;
    }
    rootScrollView_ =
        platform::View::make<platform::ScrollView>(platform::Rect(0, 0, kPageWidth, kPageDefaultHeight));
    rootScrollView_->setPagingEnabled(true);
    rootScrollView_->setShowsHorizontalScrollIndicator(false);
    rootScrollView_->setShowsVerticalScrollIndicator(false);
    rootScrollView_->setBounces(false);
    auto self = platform::sharedSelf(this);
    rootScrollView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    // The detail table gets the root table's frame, and the ratings table gets the same height
    // computed from the view's bounds.
    detailPage_->build(rootTableView_->frame(), view()->backgroundColor());
    const platform::Rect bounds = view()->bounds();
    ratingsPage_->build(platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                                       bounds.height() - kFootHeight - navigationBarHeight()));
    const auto& detailTable = detailPage_->tableView();
    const auto& ratingsTable = ratingsPage_->tableView();
    rootScrollView_->addSubview(detailTable);
    const platform::Rect ratings = ratingsTable->frame();
    // Moved one page to the right, to x 320, so paging lands on it.
    ratingsTable->setFrame(platform::Rect(kPageWidth, ratings.y(), ratings.width(), ratings.height()));
    rootScrollView_->addSubview(ratingsTable);
    // The content width is the ratings table's right edge: 640 for two 320-wide pages.
    rootScrollView_->setContentSize(
        platform::Size(ratingsTable->frame().maxX(), rootScrollView_->frame().height()));
}

std::shared_ptr<platform::View> AppDetailViewController::optionRootTableSectionHeadView() {
    // Made once; the root table asks for it each time the header is shown.
    if (sectionHeaderView_) {
        return sectionHeaderView_;
    }
    sectionHeaderView_ = AppDetailPageBar::create(
        view()->frame().width(),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.detailBtnAction(); }),
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.appraiseBtnAction(); }));
    // Sets the new bar's selection and marker to the current page.
    changeSelectState();
    return sectionHeaderView_;
}

// ---- Appearance

void AppDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    // Paired with stopFollowingKeyboard in viewDidDisappear.
    commentView_->followKeyboard();
    TabBarHost::hideFilterView(true, true);
}

void AppDetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    platform::Analytics::shared().beginLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    // Every appearance sends all three requests again, so returning to the screen refreshes it.
    requestAppDetailInfo();
    requestAppOtherData();
    requestAppCommentList();
}

void AppDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    commentView_->stopFollowingKeyboard();
    // Uses the same page name that viewDidAppear began, so the two calls pair up.
    platform::Analytics::shared().endLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
}

void AppDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void AppDetailViewController::moreBtnAction(platform::Button& sender) {
    // Tag 0 is the search button and tag 1 the share button, as set in optionNavItem.
    if (sender.tag() == 0) {
        auto search = platform::ViewController::make<AppSearchViewController>();
        search->setCurrentSearchType(0);
        if (auto navigation = navigationController()) {
            navigation->pushViewController(search, false);
        }
    } else if (sender.tag() == 1) {
        // The favourite button is passed to the share menu when it opens.
        shareMenu_->show(view(), {shouCangBtn_});
    }
}

bool AppDetailViewController::isLogin() {
    // When not logged in, the login screen is presented in its own navigation controller, and
    // false tells the caller to stop.
    if (appIsLoggedIn()) {
        return true;
    }
    auto login = platform::ViewController::make<LoginViewController>();
    presentViewController(platform::NavigationController::withRoot(login), true);
    return false;
}

bool AppDetailViewController::isShouCang(const std::string& status) {
    // Only an exact match with the favourite-on value counts; any other text means not favourite.
    return !status.empty() && status == kFavouriteOn;
}

void AppDetailViewController::changeShouCangBtnStateWith(bool favourite) {
    ContentSharing::setFace(*shouCangBtn_,
                            favourite ? ContentSharing::kFavouriteOn : ContentSharing::kFavouriteOff);
}

// ---- Requests and replies

void AppDetailViewController::requestAppDetailInfo() {
    // Only an accepted reply reaches applyDetail; anything else is dropped here.
    ServerCall::send(this, OperationId::KVR3102, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
                     [](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             screen.applyDetail(outcome.reply());
                         }
                     });
}

void AppDetailViewController::applyDetail(const Value& reply) {
    // Marks that a detail has arrived, which shareLink needs before it gives a link.
    hasDetail_ = true;
    // Each field is kept only when the reply carries it in the right kind; a missing one leaves
    // the earlier value.
    if (auto status = AppDetailKit::textField(reply, kDetailFavoriteStatus)) {
        shouCangStatus_ = *status;
    }
    if (auto name = AppDetailKit::shownField(reply, kFieldAppName)) {
        appName_ = *name;
    }
    if (auto code = AppDetailKit::textField(reply, kDetailTwoDimensionCode)) {
        twoDimensionCodeUrl_ = *code;
    }
    if (auto id = AppDetailKit::shownField(reply, kFieldId)) {
        appId_ = *id;
    }
    if (auto url = AppDetailKit::textField(reply, kDetailUrl)) {
        detailDownloadUrl_ = *url;
    }
    // The favourite face follows the stored status, so a reply without FAVORITE_STATUS applies the
    // old status again.
    changeShouCangBtnStateWith(isShouCang(shouCangStatus_));
    // The head view reports a star count when the reply has one, and the ratings statistics then
    // show the same stars.
    if (const std::optional<std::int64_t> stars = headView_->applyDetail(reply)) {
        if (const auto& stats = ratingsPage_->statsView()) {
            stats->showStars(*stars);
        }
    }
    detailPage_->applyDetail(reply);
    // The refit runs kRefitDelay (0.3 s) later on the main loop and then sizes the scroll view
    // from the tables' content heights after the detail page's reload.
    detailRefit_ = platform::AppEnvironment::current().mainLoop().after(
        kRefitDelay,
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.resetRootScrollViewFrame(); }));
}

void AppDetailViewController::requestAppOtherData() {
    ServerCall::send(this, OperationId::KVR3106, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
                     [](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             // Statistics go to the ratings page's stats view and are dropped when
                             // that view does not exist yet.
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
    // Each request takes a new number. For example, with requests 3 and 4 in flight, the reply to
    // 3 is dropped whichever reply arrives first.
    const std::uint64_t generation = ++commentsGeneration_;
    ServerCall::send<CommentListModel>(
        this, OperationId::KVR3103, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
        [generation](AppDetailViewController& screen, const ReplyOutcome& outcome) {
            screen.commentsReply(generation, outcome);
        });
}

void AppDetailViewController::commentsReply(std::uint64_t generation, const ReplyOutcome& outcome) {
    // An outcome without a comment list record is ignored below, the same as a stale one.
    const auto comments = outcome.record<CommentListModel>();
    // A list the server sent before a later request was made never replaces the newer one.
    if (generation != commentsGeneration_ || !comments) {
        return;
    }
    ratingsPage_->setComments(comments->dATAS());
    // The same delayed refit as after a detail reply, kept in its own handle.
    commentsRefit_ = platform::AppEnvironment::current().mainLoop().after(
        kRefitDelay,
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.resetRootScrollViewFrame(); }));
}

bool AppDetailViewController::acceptAction(const ReplyOutcome& outcome) {
    // A refusal or a failed transfer has shown its text; nothing else to show takes the HUD away.
    if (outcome.kind() == ReplyKind::Malformed || outcome.kind() == ReplyKind::NotSent) {
        ManagerGlobeUntil::sharedManager().hideHUD();
    }
    return outcome.accepted();
}

void AppDetailViewController::requestShouCang(bool add) {
    ManagerGlobeUntil::sharedManager().showHUDWithMsg(kDetailLoading, *view());
    FavouriteService::setFavourite(this, FavouriteService::Item::App, objectId(), add,
                                   FailurePolicy::ShowRefusalElseFailed,
                                   [add](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                                       if (!screen.acceptAction(outcome)) {
                                           return;
                                       }
                                       screen.showText(add ? kDetailFavouriteAdded : kDetailFavouriteRemoved);
                                       // The status is set from the request, not from the reply,
                                       // so the next tap asks for the opposite.
                                       screen.shouCangStatus_ = add ? kFavouriteOn : kFavouriteOff;
                                       screen.changeShouCangBtnStateWith(add);
                                   });
}

std::optional<std::string> AppDetailViewController::downloadAddress() const {
    // The record's address comes first; the detail reply's address is the fallback when the record
    // is missing or its address is empty.
    std::string address = appListData_ ? appListData_->uRL().value_or("") : std::string();
    if (address.empty()) {
        address = detailDownloadUrl_;
    }
    if (address.empty()) {
        return std::nullopt;
    }
    return address;
}

void AppDetailViewController::footBtnAction() {
    // On the ratings page the foot button opens the comment entry, and only for a logged-in user.
    if (currentTablePage_ != 0) {
        if (isLogin()) {
            commentView_->beginWriting();
        }
        return;
    }
    const std::optional<std::string> address = downloadAddress();
    if (!address) {
        return;
    }
    platform::Application& application = platform::Application::shared();
    // An address the system cannot open, or one with another scheme, is dropped without a message
    // to the user; only the second case is logged.
    if (!application.canOpenURL(*address)) {
        return;
    }
    if (!appIsDownloadScheme(*address)) {
        platform::Log::info("AppDetailViewController: a download address of another scheme is not opened");
        return;
    }
    // The download is counted only when the system actually opened the address.
    if (application.openURL(*address)) {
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

platform::TableView* AppDetailViewController::currentPageTable() const {
    // Page 0 is the detail table and any other value the ratings table; both are null before the
    // pages are built.
    return currentTablePage_ == 0 ? detailPage_->tableView().get() : ratingsPage_->tableView().get();
}

void AppDetailViewController::resetRootScrollViewFrame() {
    // Before the root row is first shown there is no scroll view, so a refit scheduled by an early
    // reply does nothing.
    if (!rootScrollView_) {
        return;
    }
    platform::TableView& detail = *detailPage_->tableView();
    platform::TableView& ratings = *ratingsPage_->tableView();
    // Each table is made as tall as its content, so it shows every row without scrolling itself.
    detail.setFrame(platform::Rect(0, 0, kPageWidth, detail.contentSize().height));
    ratings.setFrame(platform::Rect(kPageWidth, 0, kPageWidth, ratings.contentSize().height));
    // For example, with detail content 900 and ratings content 1200 and page 1 shown, the scroll
    // view becomes 1200 high.
    rootScrollView_->setFrame(platform::Rect(0, 0, kPageWidth, currentPageTable()->contentSize().height));
    rootScrollView_->setContentSize(
        platform::Size(ratings.frame().maxX(), rootScrollView_->frame().height()));
    // The reload makes the root table ask for its row height again, which heightForRowAtIndexPath
    // takes from the shown page.
    rootTableView_->reloadData();
}

void AppDetailViewController::detailBtnAction() {
    if (rootScrollView_) {
        // Animated to x 0; the page switch below does not wait for the animation.
        rootScrollView_->setContentOffset(detailPage_->tableView()->frame().origin, true);
    }
    setCurrentTablePage(0);
}

void AppDetailViewController::appraiseBtnAction() {
    if (rootScrollView_) {
        // The ratings table's origin is x 320 after optionRootScrollView, so the scroll view moves
        // one page to the right.
        rootScrollView_->setContentOffset(ratingsPage_->tableView()->frame().origin, true);
    }
    setCurrentTablePage(1);
}

void AppDetailViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (&scrollView != rootScrollView_.get()) {
        return;
    }
    const double x = scrollView.contentOffset().x;
    // A page changes only when the scroll view rests exactly on 0 or 320; any other offset leaves
    // the page as it was.
    if (x == 0) {
        setCurrentTablePage(0);
    } else if (x == kPageWidth) {
        setCurrentTablePage(1);
    }
}

void AppDetailViewController::setCurrentTablePage(std::int64_t page) {
    // Selecting the page already shown does nothing: no refit, no offset change and no bar
    // animation.
    if (page == currentTablePage_) {
        return;
    }
    currentTablePage_ = page;
    // The refit comes first, so the root row has the new page's height before the offset is
    // checked against it.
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
    // For example, with the bar's header at y 200 and an offset of 450, the offset becomes 200; an
    // offset of 120 stays as it is.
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
    // The title switches between the download text and the appraise text, matching the branches in
    // footBtnAction.
    footBtn_->setTitle(std::string(detail ? kFootDownload : kFootAppraise));
}

// ---- Tables

int AppDetailViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    // One row: the cell that holds the paging scroll view.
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
        // Only a newly made cell gets the scroll view; a dequeued one already carries it.
        optionRootScrollView();
        cell->contentView()->addSubview(rootScrollView_);
    }
    return cell;
}

std::optional<double> AppDetailViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                       platform::IndexPath /*indexPath*/) {
    const platform::TableView* page = currentPageTable();
    // The row is as tall as the shown page's content, or 300 before the page tables exist.
    return page != nullptr ? page->contentSize().height : kPageDefaultHeight;
}

std::optional<double> AppDetailViewController::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                                        int /*section*/) {
    return AppDetailPageBar::kHeight;
}

std::shared_ptr<platform::View> AppDetailViewController::viewForHeaderInSection(
    platform::TableView& /*tableView*/, int /*section*/) {
    // The same bar every time, made on the first request.
    return optionRootTableSectionHeadView();
}

void AppDetailViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                      platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- Comment entry

void AppDetailViewController::cancelKeyBoard() {
    // There is nothing to end before the panel exists.
    if (commentView_) {
        commentView_->endWriting();
    }
}

void AppDetailViewController::quXiaoBtnAction() {
    cancelKeyBoard();
}

void AppDetailViewController::tiJiaoBtnAction() {
    requestSendComment();
    // The entry closes right away; the text and stars stay until an accepted reply clears them.
    cancelKeyBoard();
}

void AppDetailViewController::requestSendComment() {
    const std::string text = commentView_->textView()->text();
    platform::FormFields values{{kFieldObjId, objectId()},
                                {kFieldScore, std::to_string(starBar_->starNumber() * 2)}};
    // An empty text sends the score alone, with no content field.
    if (!text.empty()) {
        values[kFieldContent] = text;
    }
    // When nothing went out, the text and the stars stay in the entry for another try.
    ServerCall::send(
        this, OperationId::KVR3101, values, FailurePolicy::ShowRefusalElseFailedEvenUnsent,
        [](AppDetailViewController& screen, const ReplyOutcome& outcome) { screen.postReply(outcome); });
}

void AppDetailViewController::postReply(const ReplyOutcome& outcome) {
    if (!outcome.accepted()) {
        return;
    }
    // The server has the comment: the entry starts afresh.
    commentView_->textView()->setText("");
    // Five stars is the entry's starting rating, as set in optionCommentView.
    starBar_->setStarNumber(5);
    // The list, the statistics and the detail are all requested again, so the new comment and
    // score show.
    requestAppCommentList();
    requestAppOtherData();
    requestAppDetailInfo();
    showText(kDetailCommentPosted);
}

// ---- Sharing

std::optional<std::string> AppDetailViewController::shareLink() const {
    // A link needs an applied detail, a non-empty app id and a configured base.
    if (!hasDetail_ || appId_.empty() || !shareLinkBase_) {
        return std::nullopt;
    }
    return *shareLinkBase_ + platform::Url::percentEncoded(appId_);
}

platform::ShareContent AppDetailViewController::shareContent() const {
    platform::ShareContent content;
    // Without a link, the text and url carry an empty string in its place.
    const std::string link = shareLink().value_or("");
    // The app name fills the first %@ and the link the second.
    content.text = platform::StringFormat::filled(kDetailShareText, {appName_, link});
    content.url = link;
    content.title = appName_;
    // Only an image on the web is sent: a server-given address never names a local file.
    if (twoDimensionCodeUrl_.starts_with("http://") || twoDimensionCodeUrl_.starts_with("https://")) {
        content.image = platform::ShareImage::fromUrl(twoDimensionCodeUrl_);
    }
    content.kind = platform::ShareContentKind::WebPage;
    return content;
}

std::optional<platform::ShareContent> AppDetailViewController::shareContentFor(
    platform::ShareTarget /*target*/) {
    // The target is not looked at: every target gets the same content, or none before a link
    // exists.
    if (!shareLink()) {
        platform::Log::info("AppDetailViewController: nothing to share before the application's detail");
        return std::nullopt;
    }
    return shareContent();
}

void AppDetailViewController::shareFinished(const platform::ShareResult& result, bool throughEditView) {
    // Only a result that has a message to show produces a HUD text.
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        showText(*message);
    }
}

}  // namespace marlevo
