#include "src/UI/News/NewDetailViewController.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanel.h"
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
#include "src/UI/Base/DetailShareMenu.h"
#include "src/UI/Base/FavouriteService.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ReactionService.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/News/NewsArticleWebPage.h"
#include "src/UI/News/NewsCommentsPage.h"
#include "src/UI/News/NewsDetailInputView.h"
#include "src/UI/News/NewsDetailToolsView.h"
#include "src/UI/News/NewsReactionPanel.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

// Reply keys of the state and counters replies.
constexpr char kReplySupportStatus[] = "SUPPORT_STATUS";
constexpr char kReplyHasComments[] = "HAS_COMMENTS";
constexpr char kReplyFavoriteStatus[] = "FAVORITE_STATUS";
constexpr char kReplyFocus[] = "FOCUS";
constexpr char kReplyCommentCount[] = "COMMENT_COUNT";
constexpr char kReplySupportCount[] = "SUPPORT_COUNT";
constexpr char kReplyTrampleCount[] = "TRAMPLE_COUNT";

// Field values.
// The reactions as the article's state reads them back ("SUPPORT_STATUS").
constexpr const char* kLike = ReactionService::kLike;
constexpr const char* kDislike = ReactionService::kDislike;
constexpr char kOn[] = "A";
constexpr char kOff[] = "B";
constexpr char kFollowed[] = "Y";
constexpr char kNotFollowed[] = "N";
constexpr char kScoreShare[] = "SHARE";
constexpr char kScoreFocus[] = "FOCUS";
constexpr char kCommentPageSize[] = "10";
constexpr char kShareSuffix[] = "&share=Y&source=iPhone";

// Texts.
constexpr char kOnlyOnce[] = "只能赞/踩资讯一次！";
constexpr char kLoading[] = "加载中";
constexpr char kFailed[] = "请求失败";
constexpr char kFavouriteAdded[] = "收藏成功";
constexpr char kFavouriteRemoved[] = "取消收藏成功";
constexpr char kFollowAdded[] = "关注成功";
constexpr char kFollowRemoved[] = "取消关注成功";
constexpr char kNoComments[] = "该资讯不支持评论";
constexpr char kEmptyComment[] = "评论内容不能为空";
constexpr char kCommentPosted[] = "评论发布成功!";
constexpr char kFavouriteLog[] = "收藏";
constexpr char kFollowLog[] = "关注";

// The share panel's follow button, the one toggle of its own (the others are shared).
constexpr ContentSharing::Face kFollowOff{"关注版块", "guanzhu_nomal", nullptr};
constexpr ContentSharing::Face kFollowOn{"取消关注", "guanzhu_select", nullptr};

// Layout.
constexpr double kToolBarHeight = 49;
constexpr double kLayoutWidth = 320;
constexpr double kMoreButtonSide = 44;
constexpr double kMoreImageShift = 10;

// A reply field as text ("%@"): a text as it is, a number in decimal; "" for anything else.
std::string fieldText(const Value& reply, const char* key) {
    const Value* field = reply.find(key);
    return field == nullptr ? std::string() : ManagerHttpBase::replyText(*field);
}

// Whether the reply holds the key as a text or a number.
bool hasShownField(const Value& reply, const char* key) {
    const Value* field = reply.find(key);
    return field != nullptr && (field->isString() || field->isNumber());
}

bool isLoggedIn() {
    return ManagerGlobeUntil::sharedManager().token().has_value();
}

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

NewDetailViewController::NewDetailViewController()
    : articlePage_(std::make_shared<NewsArticleWebPage>()),
      commentsPage_(std::make_shared<NewsCommentsPage>()) {}

NewDetailViewController::~NewDetailViewController() {
    if (auto item = navigationItem().rightBarButtonItem(); item && item->customView) {
        if (auto* button = dynamic_cast<platform::Button*>(item->customView.get())) {
            button->removeTarget(this);
        }
    }
}

namespace {

// What a part's accessor gives before the part is made.
template <typename T>
const std::shared_ptr<T>& newsNone() {
    static const std::shared_ptr<T> none;
    return none;
}

}  // namespace

const std::shared_ptr<platform::Button>& NewDetailViewController::detailZanBtn() const {
    return detailInfoView_ ? detailInfoView_->likeButton() : newsNone<platform::Button>();
}

const std::shared_ptr<platform::Label>& NewDetailViewController::detailZanLabel() const {
    return detailInfoView_ ? detailInfoView_->likeLabel() : newsNone<platform::Label>();
}

const std::shared_ptr<platform::Button>& NewDetailViewController::detailCaiBtn() const {
    return detailInfoView_ ? detailInfoView_->dislikeButton() : newsNone<platform::Button>();
}

const std::shared_ptr<platform::Label>& NewDetailViewController::detailCaiLabel() const {
    return detailInfoView_ ? detailInfoView_->dislikeLabel() : newsNone<platform::Label>();
}

const std::shared_ptr<platform::SharePanel>& NewDetailViewController::activityView() const {
    return shareMenu_ ? shareMenu_->panel() : newsNone<platform::SharePanel>();
}

const std::shared_ptr<platform::SharePanelButton>& NewDetailViewController::qqFriends() const {
    return shareMenu_ ? shareMenu_->qqFriends() : newsNone<platform::SharePanelButton>();
}

const std::shared_ptr<platform::SharePanelButton>& NewDetailViewController::wxWeibo() const {
    return shareMenu_ ? shareMenu_->wxWeibo() : newsNone<platform::SharePanelButton>();
}

const std::shared_ptr<platform::SharePanelButton>& NewDetailViewController::wxFriends() const {
    return shareMenu_ ? shareMenu_->wxFriends() : newsNone<platform::SharePanelButton>();
}

const std::shared_ptr<platform::SharePanelButton>& NewDetailViewController::sinaWeibo() const {
    return shareMenu_ ? shareMenu_->sinaWeibo() : newsNone<platform::SharePanelButton>();
}

std::string NewDetailViewController::articleId() const {
    return homeListData_ ? homeListData_->iDProperty().value_or("") : std::string();
}

double NewDetailViewController::navigationBarHeight() const {
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7 ? 44 : 64;
}

void NewDetailViewController::showText(const std::string& text) {
    HudPresenter::shared().showTextHUDWithMsg(text, view().get());
}

std::optional<std::string> NewDetailViewController::articleUrl() const {
    const std::string id = articleId();
    const std::optional<std::string> base = ManagerGlobeUntil::sharedManager().detailBaseUrl();
    if (id.empty() || !base) {
        return std::nullopt;
    }
    return *base + platform::Url::percentEncoded(id);
}

std::optional<std::string> NewDetailViewController::appendURL() const {
    const std::optional<std::string> page = articleUrl();
    if (!page) {
        return std::nullopt;
    }
    return *page + kShareSuffix;
}

// ---- The screen's life

void NewDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    articlePage_->makeIndicator(*view());

    const std::string type = homeListData_ ? homeListData_->tYPE().value_or("") : "";
    setTitle(type.empty() ? kDefaultTitle : type);

    addBackNavItem();
    currentPage_ = 0;
    canComment_ = true;
    view()->setBackgroundColor(platform::Color::white());

    optionNavItem();
    optionNewDetailInfoView();
    makeShareButtons();

    const double viewHeight = view()->frame().height();
    detailToolsView_ = NewsDetailToolsView::create();
    const platform::Rect bar = detailToolsView_->frame();
    detailToolsView_->setFrame(platform::Rect(bar.x(), viewHeight - bar.height() - navigationBarHeight(),
                                              bar.width(), bar.height()));
    auto self = platform::sharedSelf(this);
    detailToolsView_->setDelegate(std::weak_ptr<NewsDetailToolsViewDelegate>(self));
    view()->addSubview(detailToolsView_);

    detailInputView_ = NewsDetailInputView::create();
    const platform::Rect input = detailInputView_->frame();
    detailInputView_->setFrame(
        platform::Rect(input.x(), detailToolsView_->frame().maxY(), input.width(), input.height()));
    detailInputView_->setDelegate(std::weak_ptr<NewsDetailInputViewDelegate>(self));
    view()->addSubview(detailInputView_);
    detailInputView_->endWritingOnTapIn(*commentsPage_->tableView());

    optionNewsDetailStateWithHomeData(homeListData_);
}

void NewDetailViewController::optionNavItem() {
    auto button =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kMoreButtonSide, kMoreButtonSide));
    button->addTarget(this,
                      platform::bindWeak(this, [](NewDetailViewController& self,
                                                  platform::Control&) { self.moreBtnAction(); }),
                      platform::ControlEventTouchUpInside);
    auto picture = platform::View::make<platform::ImageView>(platform::Picture::named(kMoreImage));
    picture->sizeToFit();
    const platform::Rect bounds = button->bounds();
    picture->setCenter(platform::Point(bounds.midX() + kMoreImageShift, bounds.midY()));
    button->addSubview(picture);
    button->setImageEdgeInsets(platform::EdgeInsets{0, kMoreImageShift, 0, 0});
    platform::BarButtonItem item;
    item.customView = button;
    navigationItem().setRightBarButtonItem(item);
}

void NewDetailViewController::optionNewDetailInfoView() {
    const platform::Rect bounds = view()->bounds();
    const double height = view()->frame().height() - navigationBarHeight() - kToolBarHeight;
    detailInfoScrollView_ = platform::View::make<platform::ScrollView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(), height));
    detailInfoScrollView_->setPagingEnabled(true);
    auto self = platform::sharedSelf(this);
    detailInfoScrollView_->setDelegate(std::weak_ptr<platform::ScrollViewDelegate>(self));
    detailInfoScrollView_->setBounces(false);
    detailInfoScrollView_->setShowsHorizontalScrollIndicator(false);

    const double pageWidth = detailInfoScrollView_->frame().width();
    articlePage_->makeWebView(platform::Rect(0, 0, pageWidth, height));
    detailInfoScrollView_->addSubview(articlePage_->webView());

    detailInfoView_ = NewsReactionPanel::create(
        platform::bindWeak(this, [](NewDetailViewController& screen) { screen.zanBtnAction(); }),
        platform::bindWeak(this, [](NewDetailViewController& screen) { screen.caiBtnAction(); }));
    if (!commentsPage_->tableView()) {
        const double webWidth = articlePage_->webView()->frame().width();
        commentsPage_->build(
            platform::Rect(webWidth, 0, pageWidth, height), detailInfoView_,
            platform::bindWeak(this, [](NewDetailViewController& screen) { screen.footerRereshing(); }));
        detailInfoScrollView_->addSubview(commentsPage_->tableView());
    }

    detailInfoScrollView_->setContentSize(platform::Size(commentsPage_->tableView()->frame().maxX(), height));
    view()->addSubview(detailInfoScrollView_);
}

void NewDetailViewController::makeShareButtons() {
    guanZhuBtn_ =
        ContentSharing::button(kFollowOff, platform::bindWeak(this, [](NewDetailViewController& self) {
                                   platform::Log::info(kFollowLog);
                                   if (self.isLogin() && self.homeListData_) {
                                       self.requestGuanZhu(!isGuanZhu(*self.homeListData_));
                                   }
                               }));
    shouCangBtn_ = ContentSharing::button(ContentSharing::kFavouriteOff,
                                          platform::bindWeak(this, [](NewDetailViewController& self) {
                                              platform::Log::info(kFavouriteLog);
                                              if (self.isLogin() && self.homeListData_) {
                                                  self.requestShouCang(!isShouCang(*self.homeListData_));
                                              }
                                          }));
    auto self = platform::sharedSelf(this);
    shareMenu_ = DetailShareMenu::create(self, std::weak_ptr<DetailShareSource>(self));
    if (homeListData_) {
        changeGuanZhuBtnStateWith(isGuanZhu(*homeListData_));
    }
}

void NewDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    detailInputView_->followKeyboard();
    requestNewDetailState();
    loadArticlePage();
    TabBarHost::hideFilterView(true, true);
    // The swipe back pops only from the article page.
    if (auto navigation =
            std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(navigationController())) {
        std::weak_ptr<platform::ScrollView> pages = detailInfoScrollView_;
        navigation->setSwipeBackAllowed(shared_from_this(), [pages] {
            auto shown = pages.lock();
            return !shown || shown->contentOffset().x <= 0;
        });
    }
}

void NewDetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    platform::Analytics::shared().beginLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    requestNewDetailNumberCountData();
    requestCommonListDatasIsPre(true);
}

void NewDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.updataNewZanListData();
    state.updataNewCaiListData();
    articlePage_->settle();
    detailInputView_->stopFollowingKeyboard();
    platform::Analytics::shared().endLogPageView(std::string(kPageViewName) + "-[" + className() + "]");
    const std::string id = articleId();
    if (!id.empty() && !contains(state.newsReadList(), id)) {
        state.newsReadList().push_back(id);
        state.updataNewReadListData();
    }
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
    if (isLoggedIn()) {
        return true;
    }
    if (auto login = ScreenNavigator::shared().loginScreen()) {
        presentViewController(platform::NavigationController::withRoot(login), true);
    }
    return false;
}

void NewDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// ---- Pages

std::string NewDetailViewController::pingLunBtnTitle() const {
    if (commentCount_ == 0) {
        return kCommentsTitle;
    }
    return std::to_string(commentCount_);
}

void NewDetailViewController::toolsBtnAction(platform::Button& toggle) {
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
    detailToolsView_->toolsButton()->setTitle(page == 0 ? pingLunBtnTitle() : std::string(kArticleTitle));
}

void NewDetailViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (&scrollView != detailInfoScrollView_.get()) {
        return;
    }
    const double x = scrollView.contentOffset().x;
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
        platform::AppEnvironment::current().mainLoop().post(platform::bindWeak(
            navigation, [](platform::SwipeBackNavigationController& pages) { pages.swipeBack(); }));
    }
}

// ---- State and reactions

void NewDetailViewController::isZan(bool selected) {
    detailInfoView_->likeButton()->setSelected(selected);
}

void NewDetailViewController::isCai(bool selected) {
    detailInfoView_->dislikeButton()->setSelected(selected);
}

bool NewDetailViewController::locationIsZan() const {
    const std::string id = articleId();
    return !id.empty() && contains(ManagerGlobeUntil::sharedManager().newsZanList(), id);
}

bool NewDetailViewController::locationIsCai() const {
    const std::string id = articleId();
    return !id.empty() && contains(ManagerGlobeUntil::sharedManager().newsCaiList(), id);
}

bool NewDetailViewController::isShouCang(const HomeListDATAS& record) {
    return record.fAVORITESTATUS() == kOn;
}

bool NewDetailViewController::isGuanZhu(const HomeListDATAS& record) {
    return record.fOCUS() == kFollowed;
}

void NewDetailViewController::changeShouCangBtnStateWith(bool favourite) {
    ContentSharing::setFace(*shouCangBtn_,
                            favourite ? ContentSharing::kFavouriteOn : ContentSharing::kFavouriteOff);
}

void NewDetailViewController::changeGuanZhuBtnStateWith(bool followed) {
    ContentSharing::setFace(*guanZhuBtn_, followed ? kFollowOn : kFollowOff);
}

void NewDetailViewController::showLikeStateFromLoginAndLists() {
    if (isLoggedIn()) {
        isCai(false);
        isZan(false);
    } else if (locationIsZan()) {
        isZan(true);
        isCai(false);
    } else if (locationIsCai()) {
        isCai(true);
        isZan(false);
    }
}

void NewDetailViewController::optionNewsDetailStateWithHomeData(
    const std::shared_ptr<HomeListDATAS>& record) {
    if (!record) {
        return;
    }
    if (const std::optional<std::string> status = record->sUPPORTSTATUS()) {
        if (*status == kLike) {
            isZan(true);
        } else if (*status == kDislike) {
            isCai(true);
        }
    } else {
        showLikeStateFromLoginAndLists();
    }
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(record->hASCOMMENTS()));
    if (std::string(text) == "0") {
        canComment_ = true;
    } else if (std::string(text) == "1") {
        canComment_ = false;
    }
    changeShouCangBtnStateWith(isShouCang(*record));
    changeGuanZhuBtnStateWith(isGuanZhu(*record));
}

void NewDetailViewController::requestNewDetailState() {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    ServerCall::send(this, OperationId::KVR4117, {{kFieldId, id}}, FailurePolicy::Silent,
                     [](NewDetailViewController& self, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             self.applyState(outcome.reply());
                         }
                     });
}

void NewDetailViewController::applyState(const Value& reply) {
    if (const std::string type = fieldText(reply, kFieldType); !type.empty()) {
        setTitle(type);
    }
    if (const std::string status = fieldText(reply, kReplySupportStatus); !status.empty()) {
        if (homeListData_) {
            homeListData_->setSUPPORTSTATUS(status);
        }
        if (status == kLike) {
            isZan(true);
        } else if (status == kDislike) {
            isCai(true);
        }
    } else {
        showLikeStateFromLoginAndLists();
    }
    const Value* hasComments = reply.find(kReplyHasComments);
    const std::int64_t closed = hasComments == nullptr ? 0 : hasComments->integerValue();
    if (homeListData_) {
        homeListData_->setHASCOMMENTS(hasComments == nullptr ? 0.0 : hasComments->doubleValue());
    }
    if (closed == 0) {
        canComment_ = true;
    } else if (closed == 1) {
        canComment_ = false;
    }
    if (const std::string favourite = fieldText(reply, kReplyFavoriteStatus); !favourite.empty()) {
        if (homeListData_) {
            homeListData_->setFAVORITESTATUS(favourite);
        }
        if (favourite == kOn) {
            changeShouCangBtnStateWith(true);
        } else if (favourite == kOff) {
            changeShouCangBtnStateWith(false);
        }
    }
    if (const std::string focus = fieldText(reply, kReplyFocus); !focus.empty()) {
        if (homeListData_) {
            homeListData_->setFOCUS(focus);
        }
        if (focus == kFollowed) {
            changeGuanZhuBtnStateWith(true);
        } else if (focus == kNotFollowed) {
            changeGuanZhuBtnStateWith(false);
        }
    }
}

void NewDetailViewController::requestNewDetailNumberCountData() {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    ServerCall::send(this, OperationId::KVR4113, {{kFieldType, ""}, {kFieldObjId, id}}, FailurePolicy::Silent,
                     [](NewDetailViewController& self, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             self.applyCounters(outcome.reply());
                         }
                     });
}

void NewDetailViewController::applyCounters(const Value& reply) {
    const Value* count = reply.find(kReplyCommentCount);
    commentCount_ = count == nullptr ? 0 : static_cast<int>(count->integerValue());
    if (commentCount_ != 0 && currentPage_ == 0) {
        detailToolsView_->toolsButton()->setTitle(std::to_string(commentCount_));
    }
    // A counter the reply does not carry leaves its label as it was.
    if (hasShownField(reply, kReplySupportCount)) {
        detailInfoView_->likeLabel()->setText(fieldText(reply, kReplySupportCount));
    }
    if (hasShownField(reply, kReplyTrampleCount)) {
        detailInfoView_->dislikeLabel()->setText(fieldText(reply, kReplyTrampleCount));
    }
}

void NewDetailViewController::zanBtnAction() {
    if (reactionPending_) {
        return;
    }
    if (!detailInfoView_->likeButton()->isSelected() && !detailInfoView_->dislikeButton()->isSelected()) {
        requestZanCaiWith(kLike);
    } else {
        showText(kOnlyOnce);
    }
}

void NewDetailViewController::caiBtnAction() {
    if (reactionPending_) {
        return;
    }
    if (!detailInfoView_->likeButton()->isSelected() && !detailInfoView_->dislikeButton()->isSelected()) {
        requestZanCaiWith(kDislike);
    } else {
        showText(kOnlyOnce);
    }
}

void NewDetailViewController::requestZanCaiWith(const std::string& type) {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    reactionPending_ = true;
    ReactionService::react(this, id, type, [](NewDetailViewController& self, const ReplyOutcome& outcome) {
        self.reactionPending_ = false;
        self.reactionReply(outcome);
    });
}

void NewDetailViewController::reactionReply(const ReplyOutcome& outcome) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    if (acceptReaction(outcome)) {
        const std::string type = fieldText(outcome.reply(), kFieldType);
        const std::string id = articleId();
        if (type == kLike) {
            isZan(true);
            if (!isLoggedIn() && !contains(state.newsZanList(), id)) {
                state.newsZanList().push_back(id);
                state.updataNewZanListData();
            }
            countUp(*detailInfoView_->likeLabel());
        } else if (type == kDislike) {
            isCai(true);
            if (!isLoggedIn() && !contains(state.newsCaiList(), id)) {
                state.newsCaiList().push_back(id);
                state.updataNewCaiListData();
            }
            countUp(*detailInfoView_->dislikeLabel());
        }
        HudPresenter::shared().hideAllHUDFormeView(*view());
    }
}

void NewDetailViewController::countUp(platform::Label& label) {
    const std::int64_t count = platform::NumberText::leadingInteger(label.text());
    label.setText(std::to_string(count + 1));
}

bool NewDetailViewController::acceptReaction(const ReplyOutcome& outcome) {
    // A refusal or a failed transfer has shown its text; nothing else to show takes the HUD away.
    if (outcome.kind() == ReplyKind::Malformed || outcome.kind() == ReplyKind::NotSent) {
        HudPresenter::shared().hideAllHUDFormeView(*view());
    }
    return outcome.accepted();
}

void NewDetailViewController::showFailure() {
    showText(kFailed);
}

void NewDetailViewController::requestShouCang(bool add) {
    const std::string id = articleId();
    if (id.empty()) {
        return;
    }
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    FavouriteService::setFavourite(
        this, FavouriteService::Item::Article, id, add, FailurePolicy::ShowRefusalOrFailed,
        [add](NewDetailViewController& self, const ReplyOutcome& outcome) {
            if (!self.acceptReaction(outcome)) {
                return;
            }
            self.showText(add ? kFavouriteAdded : kFavouriteRemoved);
            if (self.homeListData_) {
                self.homeListData_->setFAVORITESTATUS(std::string(add ? kOn : kOff));
            }
            self.changeShouCangBtnStateWith(add);
        });
}

void NewDetailViewController::requestGuanZhu(bool follow) {
    platform::FormFields values{{kFieldType, follow ? kOn : kOff}};
    // An article opened from an advertisement has no section: the request goes without one.
    if (homeListData_) {
        if (const std::string section = homeListData_->tYPE().value_or(""); !section.empty()) {
            values[kFieldCatalogue] = section;
        }
    }
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    ServerCall::send(this, OperationId::KVR4109, values, FailurePolicy::ShowRefusalOrFailed,
                     [follow](NewDetailViewController& self, const ReplyOutcome& outcome) {
                         if (!self.acceptReaction(outcome)) {
                             return;
                         }
                         if (self.homeListData_) {
                             self.homeListData_->setFOCUS(std::string(follow ? kFollowed : kNotFollowed));
                         }
                         self.showText(follow ? kFollowAdded : kFollowRemoved);
                         if (follow) {
                             self.requestGuanZhuOrShareScore(kScoreFocus, self.articleId());
                         }
                         self.changeGuanZhuBtnStateWith(follow);
                     });
}

void NewDetailViewController::requestGuanZhuOrShareScore(const std::string& kind, const std::string& id) {
    // Only a refusal's "MSG" or a failed transfer shows; the screen has nothing else to do.
    ServerCall::send(this, OperationId::KVR4118, {{kFieldType, kind}, {kFieldId, id}},
                     FailurePolicy::ShowRefusalOrFailed,
                     [](NewDetailViewController&, const ReplyOutcome&) {});
}

// ---- Comments

void NewDetailViewController::requestCommonListDatasIsPre(bool isPre) {
    const std::string id = articleId();
    if (id.empty()) {
        endFooterRefreshing();
        return;
    }
    const auto& shown = commentsPage_->comments();
    const std::string start = isPre || shown.empty() ? "0" : std::to_string(shown.size());
    if (isPre) {
        ++commentsGeneration_;
    }
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        OperationId::KVR4107, {{kFieldObjId, id}, {kFieldStartPos, start}, {kFieldCount, kCommentPageSize}},
        platform::bindWeak(
            this, [isPre, generation = commentsGeneration_](
                      NewDetailViewController& self, const ManagerHttpBase::Operation&,
                      const std::optional<Value>& reply) { self.commentsReply(isPre, generation, reply); }),
        platform::bindWeak(this, [](NewDetailViewController& self, bool) { self.endFooterRefreshing(); }));
    if (!sent) {
        endFooterRefreshing();
    }
}

void NewDetailViewController::commentsReply(bool isPre, std::uint64_t generation,
                                            const std::optional<Value>& reply) {
    if (generation == commentsGeneration_ && reply && reply->isDictionary()) {
        if (!ManagerHttpBase::isSuccessReply(reply)) {
            showText(fieldText(*reply, kReplyMsg));
        } else {
            const auto model = NewsCommonModel::modelObjectWithDictionary(*reply);
            commentsPage_->showComments(model->dATAS(), isPre);
        }
    }
    endFooterRefreshing();
}

void NewDetailViewController::endFooterRefreshing() {
    commentsPage_->endLoadingMore();
}

void NewDetailViewController::footerRereshing() {
    requestCommonListDatasIsPre(false);
}

void NewDetailViewController::inputAction() {
    if (!isLogin()) {
        return;
    }
    if (!canComment_) {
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
    detailInputView_->detailInputTestView()->setText("");
}

void NewDetailViewController::commitAction() {
    cancelKeyBoard();
    const std::string text = detailInputView_->detailInputTestView()->text();
    if (text.empty()) {
        showText(kEmptyComment);
        return;
    }
    // The text stays in the entry until the server has taken it.
    sendCommonWithContent(text);
}

void NewDetailViewController::sendCommonWithContent(const std::string& content) {
    const std::string id = articleId();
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
    if (outcome.kind() == ReplyKind::Malformed) {
        showFailure();
    }
    if (!outcome.accepted()) {
        return;
    }
    detailInputView_->detailInputTestView()->setText("");
    showText(kCommentPosted);
    requestNewDetailNumberCountData();
    requestCommonListDatasIsPre(true);
}

// ---- Sharing

void NewDetailViewController::moreBtnAction() {
    shareMenu_->show(view(), {guanZhuBtn_, shouCangBtn_});
}

platform::ShareContent NewDetailViewController::shareContent(std::optional<std::string> text) const {
    platform::ShareContent content;
    content.text = std::move(text);
    content.url = appendURL();
    if (homeListData_) {
        content.title = homeListData_->tITLE();
        if (const std::optional<std::string> image = homeListData_->iMAGEURL(); image && !image->empty()) {
            content.image = platform::ShareImage::fromUrl(*image);
        }
    }
    content.kind = platform::ShareContentKind::News;
    return content;
}

std::optional<platform::ShareContent> NewDetailViewController::shareContentFor(platform::ShareTarget target) {
    const std::optional<std::string> subtitle = homeListData_ ? homeListData_->sUBTITLE() : std::nullopt;
    std::optional<std::string> text;
    switch (target) {
        case platform::ShareTarget::QQFriend:
            platform::Log::info(ContentSharing::kQQFriends.text);
            text = subtitle;
            break;
        case platform::ShareTarget::WeChatMoments:
            platform::Log::info(ContentSharing::kWeChatMoments.text);
            text = subtitle;
            break;
        case platform::ShareTarget::WeChatFriend:
            platform::Log::info(ContentSharing::kWeChatFriends.text);
            break;
        default:
            platform::Log::info(ContentSharing::kSinaWeibo.text);
            break;
    }
    const std::optional<std::string> link = appendURL();
    if (!link) {
        platform::Log::warning("NewDetailViewController: nothing to share without the article's address");
        return std::nullopt;
    }
    if (target == platform::ShareTarget::SinaWeibo) {
        text = subtitle.value_or("") + *link;
    }
    return shareContent(std::move(text));
}

void NewDetailViewController::shareFinished(const platform::ShareResult& result, bool throughEditView) {
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        showText(*message);
    }
    // Every successful share earns the user a score.
    if (result.state == platform::ShareResponseState::Success) {
        requestGuanZhuOrShareScore(kScoreShare, articleId());
    }
}

}  // namespace marlevo
