/*
 * Drives the article screen: a paged scroll view holds the article's web page and the comments
 * table, with a tool bar and a comment input bar below them. On each appearance the screen loads
 * the page, asks the server for the reader's state and the counters, and loads the first comments.
 * Most work is handed to helper objects: the article page, comments page, reactions, state and
 * share menu. These call back into the screen through bindWeak callbacks. Server replies come back
 * through ServerCall::send into applyState, applyCounters and postReply. The opener's record
 * supplies the id that every request and the page URL need, and with no id those steps are
 * skipped.
 */
#include "src/UI/News/NewDetailViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/Model/NewsCommonModel.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ContentSharing.h"
#include "src/UI/Base/DetailBarButton.h"
#include "src/UI/Base/DetailShareMenu.h"
#include "src/UI/Base/FavouriteService.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ReactionService.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/News/NewsArticleShare.h"
#include "src/UI/News/NewsArticleWebPage.h"
#include "src/UI/News/NewsCommentsPage.h"
#include "src/UI/News/NewsDetailInputView.h"
#include "src/UI/News/NewsDetailToolsView.h"
#include "src/UI/News/NewsReactionPanel.h"
#include "src/UI/News/NewsReplyField.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

// Reply keys of the state and counters replies.
constexpr char kReplyCommentCount[] = "COMMENT_COUNT";

// Field values.
constexpr char kScoreShare[] = "SHARE";
constexpr char kScoreFocus[] = "FOCUS";

// Texts.
constexpr char kFailed[] = "请求失败";
constexpr char kNoComments[] = "该资讯不支持评论";
constexpr char kEmptyComment[] = "评论内容不能为空";
constexpr char kCommentPosted[] = "评论发布成功!";
constexpr char kFavouriteLog[] = "收藏";
constexpr char kFollowLog[] = "关注";

// Layout.
constexpr double kToolBarHeight = 49;
// The content offset at which the comments page counts as shown. scrollViewDidEndDecelerating
// compares against it exactly, so a page width other than 320 never switches currentPage_ to 1 on
// a swipe.
constexpr double kLayoutWidth = 320;

}  // namespace

// Both pages are made here and the pointers are const, so articlePage() and commentsPage() are
// non-null even before the view loads.
NewDetailViewController::NewDetailViewController()
    : articlePage_(std::make_shared<NewsArticleWebPage>()),
      commentsPage_(std::make_shared<NewsCommentsPage>()) {}

// Removes this screen as a target of the custom right bar button that optionNavItem installed.
NewDetailViewController::~NewDetailViewController() {
    if (auto item = navigationItem().rightBarButtonItem(); item && item->customView) {
        if (auto* button = dynamic_cast<platform::Button*>(item->customView.get())) {
            button->removeTarget(this);
        }
    }
}

std::string NewDetailViewController::articleId() const {
    // Gives "" both when there is no record and when the record has no id. Callers treat "" as no
    // article and skip their requests.
    return homeListData_ ? homeListData_->iDProperty().value_or("") : std::string();
}

double NewDetailViewController::navigationBarHeight() const {
    // Returns 44 below system major version 7 and 64 from 7 on. The tool bar is lifted by this
    // height and the pages are shortened by it.
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7 ? 44 : 64;
}

void NewDetailViewController::showText(const std::string& text) {
    HudPresenter::shared().showTextHUDWithMsg(text, view().get());
}

std::optional<std::string> NewDetailViewController::articleUrl() const {
    const std::string id = articleId();
    const std::optional<std::string> base = ManagerGlobeUntil::sharedManager().detailBaseUrl();
    // Without an id or a base URL there is no address, so loadArticlePage and sharing both skip.
    if (id.empty() || !base) {
        return std::nullopt;
    }
    // The id is percent-encoded before it is appended to the base.
    return *base + platform::Url::percentEncoded(id);
}

std::optional<std::string> NewDetailViewController::appendURL() const {
    // Stays nullopt when articleUrl has none; otherwise the link suffix is appended.
    return NewsArticleShare::link(articleUrl());
}

// ---- The screen's life

void NewDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    articlePage_->makeIndicator(*view());

    // Starts with the record's type as the title, else kDefaultTitle. applyState may later replace
    // it with the server's type.
    const std::string type = homeListData_ ? homeListData_->tYPE().value_or("") : "";
    setTitle(type.empty() ? kDefaultTitle : type);

    addBackNavItem();
    // The article page is 0 and the comments page is 1; toolsBtnAction flips between them.
    currentPage_ = 0;
    view()->setBackgroundColor(platform::Color::white());

    // optionNewDetailInfoView creates reactions_, which makeShareButtons hands to
    // NewsArticleState, so these calls must stay in this order.
    optionNavItem();
    optionNewDetailInfoView();
    makeShareButtons();

    const double viewHeight = view()->frame().height();
    detailToolsView_ = NewsDetailToolsView::create();
    const platform::Rect bar = detailToolsView_->frame();
    // Puts the tool bar at the bottom: y = view height − bar height − nav bar height. For example,
    // 568 − 49 − 64 gives 455.
    detailToolsView_->setFrame(platform::Rect(bar.x(), viewHeight - bar.height() - navigationBarHeight(),
                                              bar.width(), bar.height()));
    auto self = platform::sharedSelf(this);
    // The views get weak references, so they hold no ownership of the screen.
    detailToolsView_->setDelegate(std::weak_ptr<NewsDetailToolsViewDelegate>(self));
    view()->addSubview(detailToolsView_);

    detailInputView_ = NewsDetailInputView::create();
    const platform::Rect input = detailInputView_->frame();
    // The input bar starts right under the tool bar's bottom edge.
    detailInputView_->setFrame(
        platform::Rect(input.x(), detailToolsView_->frame().maxY(), input.width(), input.height()));
    detailInputView_->setDelegate(std::weak_ptr<NewsDetailInputViewDelegate>(self));
    view()->addSubview(detailInputView_);
    // Makes a tap in the comments table end writing in the input bar.
    detailInputView_->endWritingOnTapIn(*commentsPage_->tableView());

    // Shows the state carried by the opener's record at once. The server's reply, requested in
    // viewWillAppear, is applied over it.
    optionNewsDetailStateWithHomeData(homeListData_);
}

void NewDetailViewController::optionNavItem() {
    auto button = DetailBarButton::make(kMoreImage);
    // Through bindWeak the button calls moreBtnAction only on a live screen. The destructor also
    // removes this target.
    button->addTarget(this,
                      platform::bindWeak(this, [](NewDetailViewController& self,
                                                  platform::Control&) { self.moreBtnAction(); }),
                      platform::ControlEventTouchUpInside);
    button->setImageEdgeInsets(platform::EdgeInsets{0, DetailBarButton::kPictureShift, 0, 0});
    platform::BarButtonItem item;
    item.customView = button;
    navigationItem().setRightBarButtonItem(item);
}

void NewDetailViewController::optionNewDetailInfoView() {
    const platform::Rect bounds = view()->bounds();
    // The pages fill the height left above the tool bar: for example, 568 − 64 − 49 = 455.
    const double height = view()->frame().height() - navigationBarHeight() - kToolBarHeight;
    detailInfoScrollView_ = platform::View::make<platform::ScrollView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(), height));
    // Paging on and bounces off keep the scroll view resting on whole pages, which the exact
    // offset checks in scrollViewDidEndDecelerating rely on.
    detailInfoScrollView_->setPagingEnabled(true);
    auto self = platform::sharedSelf(this);
    detailInfoScrollView_->setDelegate(std::weak_ptr<platform::ScrollViewDelegate>(self));
    detailInfoScrollView_->setBounces(false);
    detailInfoScrollView_->setShowsHorizontalScrollIndicator(false);

    const double pageWidth = detailInfoScrollView_->frame().width();
    articlePage_->makeWebView(platform::Rect(0, 0, pageWidth, height));
    detailInfoScrollView_->addSubview(articlePage_->webView());

    reactions_ = NewsReactions::create(
        view(), platform::bindWeak(this, [](NewDetailViewController& screen) { screen.zanBtnAction(); }),
        platform::bindWeak(this, [](NewDetailViewController& screen) { screen.caiBtnAction(); }));
    // The table is built only once and sits to the right of the web view at x = the web view's
    // width, so a second call adds no second table.
    if (!commentsPage_->tableView()) {
        const double webWidth = articlePage_->webView()->frame().width();
        commentsPage_->build(
            platform::Rect(webWidth, 0, pageWidth, height), reactions_->panel(),
            platform::bindWeak(this, [](NewDetailViewController& screen) { screen.footerRereshing(); }));
        detailInfoScrollView_->addSubview(commentsPage_->tableView());
    }

    // The content is as wide as the table's right edge, so two 320-wide pages give 640.
    detailInfoScrollView_->setContentSize(platform::Size(commentsPage_->tableView()->frame().maxX(), height));
    view()->addSubview(detailInfoScrollView_);
}

void NewDetailViewController::makeShareButtons() {
    // The favourite and follow callbacks each log, then after the login check ask for the opposite
    // of the record's current flag. With no record they do nothing.
    state_ = std::make_shared<NewsArticleState>(
        view(), reactions_,
        platform::bindWeak(this,
                           [](NewDetailViewController& self) {
                               platform::Log::info(kFavouriteLog);
                               if (self.isLogin() && self.homeListData_) {
                                   self.requestShouCang(!NewsArticleState::isFavourite(*self.homeListData_));
                               }
                           }),
        platform::bindWeak(this, [](NewDetailViewController& self) {
            platform::Log::info(kFollowLog);
            if (self.isLogin() && self.homeListData_) {
                self.requestGuanZhu(!NewsArticleState::isFollowed(*self.homeListData_));
            }
        }));
    auto self = platform::sharedSelf(this);
    // The screen is the share source, so the menu calls back into shareContentFor and
    // shareFinished.
    shareMenu_ = DetailShareMenu::create(self, std::weak_ptr<DetailShareSource>(self));
    if (homeListData_) {
        // Only the follow toggle is set from the record here; favourite is shown later through
        // optionNewsDetailStateWithHomeData.
        changeGuanZhuBtnStateWith(NewsArticleState::isFollowed(*homeListData_));
    }
}

void NewDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The input bar follows the keyboard only while the screen is on; viewDidDisappear stops it.
    detailInputView_->followKeyboard();
    requestNewDetailState();
    loadArticlePage();
    TabBarHost::hideFilterView(true, true);
    // The swipe back pops only from the article page.
    if (auto navigation =
            std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(navigationController())) {
        // The scroll view is held weakly, so the predicate does not keep it alive. Swipe back is
        // allowed when the scroll view is gone or its offset x is at most 0, which is the article
        // page.
        std::weak_ptr<platform::ScrollView> pages = detailInfoScrollView_;
        navigation->setSwipeBackAllowed(shared_from_this(), [pages] {
            auto shown = pages.lock();
            return !shown || shown->contentOffset().x <= 0;
        });
    }
}

void NewDetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The page-view name must match the string in viewDidDisappear exactly, or the analytics begin
    // and end won't pair.
    platform::Analytics::shared().beginLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    requestNewDetailNumberCountData();
    // true asks for the first comments. footerRereshing passes false when the table's footer asks
    // for more.
    requestCommonListDatasIsPre(true);
}

void NewDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    NewsReactions::storeRemembered();
    articlePage_->settle();
    detailInputView_->stopFollowingKeyboard();
    platform::Analytics::shared().endLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    // The article is marked read only once the screen has gone.
    NewsArticleState::markRead(articleId());
}

void NewDetailViewController::loadArticlePage() {
    const std::optional<std::string> url = articleUrl();
    if (!url) {
        platform::Log::warning("NewDetailViewController: the article has no id (or no base URL); no page");
        return;
    }
    articlePage_->load(*url);
}

bool NewDetailViewController::isLogin() {
    // Returns true when logged in. Otherwise it presents the login and returns false, so callers
    // just return.
    return ScreenNavigator::shared().loggedInElsePresent(*this);
}

void NewDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// ---- Pages

std::string NewDetailViewController::pingLunBtnTitle() const {
    // A count of 0 shows kCommentsTitle; any other count shows its digits, so 12 gives "12".
    if (commentCount_ == 0) {
        return kCommentsTitle;
    }
    return std::to_string(commentCount_);
}

void NewDetailViewController::toolsBtnAction(platform::Button& toggle) {
    // The button always names the page not shown. Going back to the article shows the comment
    // count, and going to the comments shows kArticleTitle.
    if (currentPage_ != 0) {
        currentPage_ = 0;
        detailInfoScrollView_->setContentOffset(articlePage_->webView()->frame().origin, true);
        toggle.setTitle(pingLunBtnTitle());
    } else {
        currentPage_ = 1;
        detailInfoScrollView_->setContentOffset(platform::Point(commentsPage_->tableView()->frame().x(), 0),
                                                true);
        toggle.setTitle(std::string(kArticleTitle));
    }
}

void NewDetailViewController::switchToPage(long long page) {
    currentPage_ = page;
    // Keeps the tools button title in step after a swipe, with the same rule as toolsBtnAction.
    detailToolsView_->toolsButton()->setTitle(page == 0 ? pingLunBtnTitle() : std::string(kArticleTitle));
}

void NewDetailViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    // Only the page scroll view switches pages.
    if (&scrollView != detailInfoScrollView_.get()) {
        return;
    }
    const double x = scrollView.contentOffset().x;
    // Offsets that are neither exactly 0 nor exactly kLayoutWidth leave currentPage_ unchanged.
    if (x == 0) {
        switchToPage(0);
    } else if (x == kLayoutWidth) {
        switchToPage(1);
    }
}

void NewDetailViewController::scrollViewWillBeginDragging(platform::ScrollView& /*scrollView*/) {}

void NewDetailViewController::scrollViewWillEndDragging(platform::ScrollView& scrollView,
                                                        platform::Point velocity,
                                                        platform::Point& /*targetContentOffset*/) {
    // A rightward drag on the article page drives the swipe back.
    if (&scrollView != detailInfoScrollView_.get() || scrollView.contentOffset().x > 0 || velocity.x >= 0) {
        return;
    }
    if (auto navigation =
            std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(navigationController())) {
        // Posted to the main loop so the swipe back runs after this drag callback returns, and
        // only while the navigation controller still lives.
        platform::AppEnvironment::current().mainLoop().post(platform::bindWeak(
            navigation, [](platform::SwipeBackNavigationController& pages) { pages.swipeBack(); }));
    }
}

// ---- State and reactions

void NewDetailViewController::changeShouCangBtnStateWith(bool favourite) {
    // Needs state_, which makeShareButtons creates in viewDidLoad.
    state_->favourite()->show(favourite);
}

void NewDetailViewController::changeGuanZhuBtnStateWith(bool followed) {
    state_->follow()->show(followed);
}

void NewDetailViewController::optionNewsDetailStateWithHomeData(
    const std::shared_ptr<HomeListDATAS>& record) {
    if (!record) {
        return;
    }
    state_->showRecord(*record, articleId());
}

void NewDetailViewController::requestNewDetailState() {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    // Failures stay silent; only an accepted reply reaches applyState.
    ServerCall::send(this, OperationId::KVR4117, {{kFieldId, id}}, FailurePolicy::Silent,
                     [](NewDetailViewController& self, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             self.applyState(outcome.reply());
                         }
                     });
}

void NewDetailViewController::applyState(const Value& reply) {
    // A non-empty type from the server replaces the title; an empty one keeps it.
    if (const std::string type = NewsReplyField::text(reply, kFieldType); !type.empty()) {
        setTitle(type);
    }
    // Passes the record, which may be null, so the state can be written into it.
    state_->apply(reply, homeListData_.get(), articleId());
}

void NewDetailViewController::requestNewDetailNumberCountData() {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    // Asks for the counters with an empty type and the article as the object id.
    ServerCall::send(this, OperationId::KVR4113, {{kFieldType, ""}, {kFieldObjId, id}}, FailurePolicy::Silent,
                     [](NewDetailViewController& self, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             self.applyCounters(outcome.reply());
                         }
                     });
}

void NewDetailViewController::applyCounters(const Value& reply) {
    const Value* count = reply.find(kReplyCommentCount);
    // A reply without COMMENT_COUNT counts as 0 comments.
    commentCount_ = count == nullptr ? 0 : static_cast<int>(count->integerValue());
    // The title changes only on the article page, because the comments page shows kArticleTitle. A
    // count of 0 leaves the title as it was.
    if (commentCount_ != 0 && currentPage_ == 0) {
        detailToolsView_->toolsButton()->setTitle(std::to_string(commentCount_));
    }
    // The reactions take their own numbers from the same reply.
    reactions_->applyCounters(reply);
}

void NewDetailViewController::zanBtnAction() {
    reactions_->react(articleId(), ReactionService::kLike);
}

void NewDetailViewController::caiBtnAction() {
    reactions_->react(articleId(), ReactionService::kDislike);
}

void NewDetailViewController::requestZanCaiWith(const std::string& type) {
    reactions_->send(articleId(), type);
}

void NewDetailViewController::showFailure() {
    showText(kFailed);
}

void NewDetailViewController::requestShouCang(bool add) {
    // add is the opposite of the record's favourite flag; see makeShareButtons.
    state_->switchFavourite(homeListData_, articleId(), add);
}

void NewDetailViewController::requestGuanZhu(bool follow) {
    // Also passes a callback that asks for the FOCUS score for this article.
    state_->switchFollow(homeListData_, follow, platform::bindWeak(this, [](NewDetailViewController& self) {
                             self.requestGuanZhuOrShareScore(kScoreFocus, self.articleId());
                         }));
}

void NewDetailViewController::requestGuanZhuOrShareScore(const std::string& kind, const std::string& id) {
    // Only a refusal's "MSG" or a failed transfer shows; the screen has nothing else to do.
    ServerCall::send(this, OperationId::KVR4118, {{kFieldType, kind}, {kFieldId, id}},
                     FailurePolicy::ShowRefusalOrFailed,
                     [](NewDetailViewController&, const ReplyOutcome&) {});
}

// ---- Comments

void NewDetailViewController::requestCommonListDatasIsPre(bool isPre) {
    // Called with true on appearance and after posting a comment, and with false from the footer.
    commentsPage_->load(articleId(), isPre, view());
}

void NewDetailViewController::footerRereshing() {
    requestCommonListDatasIsPre(false);
}

void NewDetailViewController::inputAction() {
    // The login check comes first, so a logged-out user sees the login rather than kNoComments.
    // canComment is true while state_ is absent.
    if (!isLogin()) {
        return;
    }
    if (!canComment()) {
        showText(kNoComments);
        return;
    }
    detailInputView_->beginWriting();
}

void NewDetailViewController::cancelKeyBoard() {
    detailInputView_->endWriting();
}

void NewDetailViewController::cancelAction() {
    cancelKeyBoard();
    // Cancelling drops the draft; commitAction keeps it until the server accepts it.
    detailInputView_->detailInputTestView()->setText("");
}

void NewDetailViewController::commitAction() {
    cancelKeyBoard();
    const std::string text = detailInputView_->detailInputTestView()->text();
    // Only a truly empty text is refused; whitespace alone is sent.
    if (text.empty()) {
        showText(kEmptyComment);
        return;
    }
    // The text stays in the entry until the server has taken it.
    sendCommonWithContent(text);
}

void NewDetailViewController::sendCommonWithContent(const std::string& content) {
    const std::string id = articleId();
    // With no id, the user sees the failure text and no request is sent.
    if (id.empty()) {
        showFailure();
        return;
    }
    // A comment that did not go through must say so: failed transfers are heard too.
    ServerCall::send(
        this, OperationId::KVR4103, {{kFieldObjId, id}, {kFieldContent, content}},
        FailurePolicy::ShowRefusalOrFailedEvenUnsent,
        [](NewDetailViewController& self, const ReplyOutcome& outcome) { self.postReply(outcome); },
        FailureReport::Always);
}

void NewDetailViewController::postReply(const ReplyOutcome& outcome) {
    // A malformed reply shows the failure, then still goes through the acceptance check below.
    if (outcome.kind() == ReplyKind::Malformed) {
        showFailure();
    }
    if (!outcome.accepted()) {
        return;
    }
    // After acceptance the draft is cleared, and both the counters and the first comments are
    // reloaded so the new comment shows.
    detailInputView_->detailInputTestView()->setText("");
    showText(kCommentPosted);
    requestNewDetailNumberCountData();
    requestCommonListDatasIsPre(true);
}

// ---- Sharing

void NewDetailViewController::moreBtnAction() {
    // The panel also carries the follow and favourite toggles from the state.
    shareMenu_->show(view(), {state_->follow()->button(), state_->favourite()->button()});
}

std::optional<platform::ShareContent> NewDetailViewController::shareContentFor(platform::ShareTarget target) {
    return NewsArticleShare::contentFor(homeListData_.get(), articleUrl(), target);
}

void NewDetailViewController::shareFinished(const platform::ShareResult& result, bool throughEditView) {
    // A message shows only when ContentSharing gives one for this result.
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        showText(*message);
    }
    // Every successful share earns the user a score.
    if (result.state == platform::ShareResponseState::Success) {
        // Only the Success state earns the SHARE score for this article.
        requestGuanZhuOrShareScore(kScoreShare, articleId());
    }
}

}  // namespace marlevo
