#include "src/UI/App/AppDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientProgressBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextMetrics.h"
#include "src/App/Base/ColorHex.h"
#include "src/App/Base/ContentSharing.h"
#include "src/App/Base/FavouriteService.h"
#include "src/App/Base/ServerCall.h"
#include "src/App/Base/ShareEditViewStyle.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/CommentListModel.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/UrlConfig.h"
#include "src/UI/App/AppCommentTableViewCell.h"
#include "src/UI/App/AppDetailInfoView.h"
#include "src/UI/App/AppSearchViewController.h"
#include "src/UI/App/AppStarsView.h"
#include "src/UI/App/RatingBar.h"
#include "src/UI/User/LoginViewController.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

// Reply keys of the detail and statistics replies.
constexpr char kDetailFavoriteStatus[] = "FAVORITE_STATUS";
constexpr char kDetailTwoDimensionCode[] = "TWO_DIMENSION_CODE";
constexpr char kDetailLogo[] = "LOGO";
constexpr char kDetailDownloadCount[] = "DOWNLOAD_COUNT";
constexpr char kDetailSource[] = "SOURCE";
constexpr char kDetailTime[] = "TIME";
constexpr char kDetailDesc[] = "DESC";
constexpr char kDetailPrintScreens[] = "PRINT_SCREENS";
constexpr char kDetailUrl[] = "URL";
constexpr char kStatsTotalScore[] = "TOTAL_SCORE";
constexpr char kStatsCommentCount[] = "COMMENT_COUNT";
// "SCORE5" (力荐) down to "SCORE1" (很差).
constexpr char kStatsGradePrefix[] = "SCORE";

// Field values.
constexpr const char* kFavouriteOn = FavouriteService::kAdd;
constexpr const char* kFavouriteOff = FavouriteService::kRemove;
constexpr char kShareActionPath[] = "appShareAction?id=";
// The schemes a download address may have.
constexpr const char* kDownloadSchemes[] = {"http", "https", "itms-services", "itms-apps"};

// Texts.
constexpr char kDetailLoading[] = "加载中";
constexpr char kDetailFavouriteAdded[] = "收藏成功";
constexpr char kDetailFavouriteRemoved[] = "取消收藏成功";
constexpr char kDetailCommentPosted[] = "评论发布成功";
constexpr char kDownloadCountFormat[] = "%@ 人下载";
constexpr char kFootDownload[] = "下载";
constexpr char kFootAppraise[] = "我来评价";
constexpr char kSegmentDetail[] = "详情";
constexpr char kSegmentAppraise[] = "评价";
constexpr char kStatsCaption[] = "统计评分";
constexpr char kStatsFirstScore[] = "4.5";
constexpr char kStatsFirstPeople[] = "46545人";
constexpr char kStatsPeopleSuffix[] = "人";
constexpr char kAllComments[] = "全部评论";
constexpr const char* kGradeNames[] = {"力荐", "推荐", "还行", "较差", "很差"};
constexpr char kCommentHint[] = "轻点星星来评分";
constexpr char kCommentCancel[] = "取消";
constexpr char kCommentSubmit[] = "提交";
constexpr char kDetailShareText[] = "我在Marlevo上发现了'%@',可以来这里下载%@";

// Images.
constexpr char kSearchImage[] = "search";
constexpr char kMoreImage[] = "geng_duo";
constexpr char kFootBackground[] = "bottom_bg";
constexpr char kFootButtonImage[] = "footbtn640";
constexpr char kHairlineImage[] = "news_line_center.png";
constexpr char kMarkerImage[] = "choose_line";
constexpr char kStatsPanelImage[] = "tongji640";
constexpr char kCancelNormal[] = "quxiao_normal";
constexpr char kCancelPressed[] = "quxiao_click";
constexpr char kSubmitNormal[] = "tijiao_normal";
constexpr char kSubmitPressed[] = "tijiao_click";

// Layout.
constexpr double kFootHeight = 49;
constexpr double kBarButtonSide = 44;
constexpr double kSearchImageShift = 10;
constexpr double kSegmentHeight = 40;
constexpr double kPageDefaultHeight = 300;
constexpr double kScreenshotStep = 155;
constexpr double kScreenshotWidth = 145;
constexpr double kScreenshotInset = 10;
constexpr double kDescWidthLimit = 1000;
constexpr double kDescFontSize = 15;
constexpr double kDescBlockExtra = 139;
constexpr double kCommentPanelHeight = 180;
constexpr double kMarkerDuration = 0.3;
constexpr double kRefitDelay = 0.3;
constexpr double kPanelUp = 0.4;
constexpr double kPanelDown = 0.3;
constexpr double kStatsBlockHeight = 145;
constexpr double kGradeRowStep = 20;
constexpr double kGradeBarWidth = 150;
constexpr double kGradeBarHeight = 5;
constexpr double kGradeFirstValue = 0.5;

// "%@" filled in turn with the values.
std::string appFormat(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.substr(i, 2) == "%@") {
            out += next < values.size() ? values[next] : std::string();
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// A reply field shown as text: a text as it is, a number in decimal; none for a missing field or
// any other kind.
std::optional<std::string> appShownField(const Value& reply, const char* key) {
    const Value* field = reply.find(key);
    if (field == nullptr || !(field->isString() || field->isInteger() || field->isReal())) {
        return std::nullopt;
    }
    return ManagerHttpBase::replyText(*field);
}

// A reply field that must be a text; none otherwise.
std::optional<std::string> appTextField(const Value& reply, const char* key) {
    const Value* field = reply.find(key);
    const std::string* text = field == nullptr ? nullptr : field->asString();
    return text == nullptr ? std::nullopt : std::optional<std::string>(*text);
}

// The scheme of the address in lower case; "" when it has none.
std::string appSchemeOf(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '+' || c == '-' || c == '.';
        if (!allowed) {
            return {};
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return scheme;
}

bool appIsDownloadScheme(const std::string& url) {
    const std::string scheme = appSchemeOf(url);
    return std::any_of(std::begin(kDownloadSchemes), std::end(kDownloadSchemes),
                       [&](const char* allowed) { return scheme == allowed; });
}

bool appIsLoggedIn() {
    return ManagerGlobeUntil::sharedManager().token().has_value();
}

std::shared_ptr<platform::Label> appLabel(platform::Rect frame, platform::Font font,
                                          std::optional<platform::Color> color = std::nullopt) {
    auto label = platform::View::make<platform::Label>(frame);
    label->setFont(font);
    if (color) {
        label->setTextColor(*color);
    }
    label->setBackgroundColor(std::nullopt);
    return label;
}

}  // namespace

AppDetailViewController::AppDetailViewController() = default;

AppDetailViewController::~AppDetailViewController() {
    if (platform::AppEnvironment::exists()) {
        platform::AppEnvironment::current().notificationCenter().removeObserver(this);
    }
}

std::string AppDetailViewController::objectId() const {
    return appListData_ ? appListData_->iDProperty().value_or("") : std::string();
}

double AppDetailViewController::navigationBarHeight() const {
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7 ? 44 : 64;
}

void AppDetailViewController::showText(const std::string& text) {
    ManagerGlobeUntil::sharedManager().showTextHUDWithMsg(text, view().get());
}

// ---- Building

void AppDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    commentListData_.clear();
    addBackNavItem();
    optionNavItem();
    optionMoreBtns();
    optionHeadView();
    optionRootTableView();
    optionFootView();
    optionCommentView();

    rootTableView_->setTableHeaderView(headView_);
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    rootTableTap_ = std::make_shared<platform::TapGestureRecognizer>();
    rootTableTap_->addTarget(
        std::weak_ptr<const void>(self),
        platform::bindWeak(this, [](AppDetailViewController& screen, platform::GestureRecognizer&) {
            screen.cancelKeyBoard();
        }));
    rootTableTap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    rootTableView_->addGestureRecognizer(rootTableTap_);
}

void AppDetailViewController::optionNavItem() {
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
                                              if (screen.isLogin()) {
                                                  screen.requestShouCang(!isShouCang(screen.shouCangStatus_));
                                              }
                                          }));
    sinaWeibo_ = ContentSharing::button(
        ContentSharing::kSinaWeibo,
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.shareToSinaWeibo(); }));
    wxWeibo_ = ContentSharing::button(
        ContentSharing::kWeChatMoments, platform::bindWeak(this, [](AppDetailViewController& screen) {
            screen.shareDirectly(platform::ShareTarget::WeChatMoments, true, true);
        }));
    qqFriends_ = ContentSharing::button(
        ContentSharing::kQQFriends, platform::bindWeak(this, [](AppDetailViewController& screen) {
            screen.shareDirectly(platform::ShareTarget::QQFriend, false, false);
        }));
    wxFriends_ = ContentSharing::button(
        ContentSharing::kWeChatFriends, platform::bindWeak(this, [](AppDetailViewController& screen) {
            screen.shareDirectly(platform::ShareTarget::WeChatFriend, false, true);
        }));
    if (const std::optional<std::string> base = UrlConfig::baseUrl()) {
        shareLinkBase_ = *base + kShareActionPath;
    }
}

void AppDetailViewController::optionHeadView() {
    headView_ = platform::View::make<platform::View>(platform::Rect(0, 0, kPageWidth, 100));
    headView_->setBackgroundColor(platform::Color::clear());
    headIconImgView_ = platform::View::make<platform::ImageView>(platform::Rect(10, 10, 50, 50));
    headIconImgView_->setBackgroundColor(platform::Color::lightGray());
    headIconImgView_->layer().cornerRadius = 8;
    headIconImgView_->layer().masksToBounds = true;
    headView_->addSubview(headIconImgView_);
    headTitleLabel_ = appLabel(platform::Rect(70, 10, 200, 16), platform::Font::systemFont(15),
                               colorWithHexString("#141414"));
    headView_->addSubview(headTitleLabel_);
    headStarView_ = platform::View::make<AppStarsView>(platform::Rect(75, 31, 200, 8));
    headStarView_->setBackgroundColor(platform::Color::clear());
    headView_->addSubview(headStarView_);
    headDownNumLabel_ = appLabel(platform::Rect(70, 44, 200, 16), platform::Font::systemFont(13),
                                 colorWithHexString("666666"));
    headView_->addSubview(headDownNumLabel_);
    headCompanyLabel_ = appLabel(platform::Rect(10, 70, 320, 20), platform::Font::systemFont(14));
    headView_->addSubview(headCompanyLabel_);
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
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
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
    const double width = view()->frame().width();
    commentView_ = platform::View::make<platform::View>(
        platform::Rect(0, footView_->frame().maxY(), width, kCommentPanelHeight));
    commentView_->setBackgroundColor(colorWithHexString("d8d9da"));
    view()->addSubview(commentView_);

    starBar_ = platform::View::make<RatingBar>(platform::Rect(0, 15, 180, 30));
    starBar_->setBackgroundColor(platform::Color::clear());
    starBar_->setStarNumber(5);
    starBar_->setCenter(platform::Point(commentView_->frame().width() / 2, 30));
    commentView_->addSubview(starBar_);

    auto hint = appLabel(platform::Rect(0, 50, commentView_->frame().width(), 15),
                         platform::Font::systemFont(15), colorWithHexString("333333"));
    hint->setText(kCommentHint);
    hint->setTextAlignment(platform::TextAlignment::Center);
    commentView_->addSubview(hint);

    commentTextView_ = platform::View::make<platform::TextView>(
        platform::Rect(15, 70, commentView_->frame().width() - 30, 60));
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    commentTextView_->setDelegate(std::weak_ptr<platform::TextViewDelegate>(self));
    commentTextView_->setBackgroundColor(platform::Color::white());
    commentView_->addSubview(commentTextView_);

    auto button = [&](double x, const char* title, const char* normal, const char* pressed,
                      void (AppDetailViewController::*action)()) {
        auto made = platform::View::make<platform::Button>(platform::Rect(x, 135, 102, 35));
        made->setTitle(std::string(title));
        made->setBackgroundImage(std::string_view(normal));
        made->setBackgroundImage(std::string_view(pressed), platform::ControlStateHighlighted);
        made->addTarget(this,
                        platform::bindWeak(this, [action](AppDetailViewController& screen,
                                                          platform::Control&) { (screen.*action)(); }),
                        platform::ControlEventTouchUpInside);
        commentView_->addSubview(made);
    };
    button(15, kCommentCancel, kCancelNormal, kCancelPressed, &AppDetailViewController::quXiaoBtnAction);
    button(commentView_->frame().width() - 117, kCommentSubmit, kSubmitNormal, kSubmitPressed,
           &AppDetailViewController::tiJiaoBtnAction);
}

void AppDetailViewController::optionRootScrollView() {
    if (rootScrollView_) {
        return;
    }
    rootScrollView_ =
        platform::View::make<platform::ScrollView>(platform::Rect(0, 0, kPageWidth, kPageDefaultHeight));
    rootScrollView_->setPagingEnabled(true);
    rootScrollView_->setShowsHorizontalScrollIndicator(false);
    rootScrollView_->setShowsVerticalScrollIndicator(false);
    rootScrollView_->setBounces(false);
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    rootScrollView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    optionDetailTableView();
    optionAppraiseTableView();
    rootScrollView_->addSubview(detailTableView_);
    const platform::Rect ratings = appraiseTableView_->frame();
    appraiseTableView_->setFrame(platform::Rect(kPageWidth, ratings.y(), ratings.width(), ratings.height()));
    rootScrollView_->addSubview(appraiseTableView_);
    rootScrollView_->setContentSize(
        platform::Size(appraiseTableView_->frame().maxX(), rootScrollView_->frame().height()));
}

void AppDetailViewController::optionDetailTableView() {
    detailTableView_ =
        platform::View::make<platform::TableView>(rootTableView_->frame(), platform::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    detailTableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    detailTableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    detailTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    detailTableView_->setBounces(false);
    // The page is as high as its content: the root table scrolls it.
    detailTableView_->setScrollEnabled(false);
    detailTableView_->reloadData();
}

void AppDetailViewController::optionAppraiseTableView() {
    const platform::Rect bounds = view()->bounds();
    appraiseTableView_ = platform::View::make<platform::TableView>(
        platform::Rect(bounds.x(), bounds.y(), bounds.width(),
                       bounds.height() - kFootHeight - navigationBarHeight()),
        platform::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    appraiseTableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    appraiseTableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    appraiseTableView_->setBounces(false);
    appraiseTableView_->setScrollEnabled(false);
    appraiseTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    optionAppraiseTableHeadView();
    appraiseTableView_->setTableHeaderView(appraiseTableHeadView_);
    appraiseTableView_->reloadData();
}

void AppDetailViewController::optionAppraiseTableHeadView() {
    appraiseTableHeadView_ =
        platform::View::make<platform::View>(platform::Rect(0, 0, kPageWidth, kStatsBlockHeight));
    auto panel = platform::View::make<platform::ImageView>(platform::Picture::named(kStatsPanelImage));
    panel->sizeToFit();
    panel->setFrame(platform::Rect(14, 10, panel->frame().width(), panel->frame().height()));
    appraiseTableHeadView_->addSubview(panel);
    const double w = panel->frame().width();

    auto caption =
        appLabel(platform::Rect(0, 4, w, 20), platform::Font::systemFont(13), platform::Color::white());
    caption->setText(kStatsCaption);
    caption->setTextAlignment(platform::TextAlignment::Center);
    panel->addSubview(caption);
    lbTongjiFen_ = appLabel(platform::Rect(0, 34, w, 20), platform::Font::boldSystemFont(18),
                            colorWithHexString("666666"));
    lbTongjiFen_->setTextAlignment(platform::TextAlignment::Center);
    lbTongjiFen_->setText(kStatsFirstScore);
    panel->addSubview(lbTongjiFen_);
    tongJiStarView_ = platform::View::make<AppStarsView>(platform::Rect((w - 43) / 2, 62, w, 8));
    panel->addSubview(tongJiStarView_);
    lbTongjiPeople_ =
        appLabel(platform::Rect(0, 75, w, 20), platform::Font::systemFont(10), colorWithHexString("666666"));
    lbTongjiPeople_->setTextAlignment(platform::TextAlignment::Center);
    lbTongjiPeople_->setText(kStatsFirstPeople);
    panel->addSubview(lbTongjiPeople_);

    auto all =
        appLabel(platform::Rect(14, panel->frame().maxY() + 10, kPageWidth, 15),
                 platform::Font::systemFont(platform::Font::kDefaultSize), colorWithHexString("333333"));
    all->setText(kAllComments);
    appraiseTableHeadView_->addSubview(all);

    gradeBars_.clear();
    gradeLabels_.clear();
    double y = 10;
    for (const char* grade : kGradeNames) {
        auto name = appLabel(platform::Rect(panel->frame().maxX() + 10, y, 35, 20),
                             platform::Font::systemFont(13), colorWithHexString("333333"));
        name->setText(grade);
        appraiseTableHeadView_->addSubview(name);
        auto bar = platform::View::make<platform::GradientProgressBar>(
            platform::Rect(name->frame().maxX(), y + 8, kGradeBarWidth, kGradeBarHeight),
            std::vector<platform::Color>{colorWithHexString("858585")}, false, false);
        bar->setEmptyAlpha(1.0);
        bar->setProgressAnimationDuration(kMarkerDuration);
        bar->setProgress(kGradeFirstValue);
        appraiseTableHeadView_->addSubview(bar);
        auto percent = appLabel(platform::Rect(bar->frame().maxX() + 8, y, 35, 20),
                                platform::Font::systemFont(12), colorWithHexString("333333"));
        // "%.f%@" of the bar's value and "%": the value is a fraction, so this reads 0%.
        char text[32];
        std::snprintf(text, sizeof text, "%.f%%", kGradeFirstValue);
        percent->setText(text);
        appraiseTableHeadView_->addSubview(percent);
        gradeBars_.push_back(bar);
        gradeLabels_.push_back(percent);
        y += kGradeRowStep;
    }
}

void AppDetailViewController::optionDetailInfoView() {
    if (!detailInfoView_) {
        detailInfoView_ = AppDetailInfoView::loadFromNib();
    }
}

void AppDetailViewController::optionDetailScrollViewWithImgs(const std::vector<std::string>& images) {
    if (detailScrollView_) {
        return;
    }
    detailScrollView_ =
        platform::View::make<platform::ScrollView>(platform::Rect(0, 0, kPageWidth, kPageDefaultHeight));
    detailScrollView_->setBounces(false);
    detailScrollView_->setBackgroundColor(view()->backgroundColor());
    const double height = detailScrollView_->frame().height() - 2 * kScreenshotInset;
    double right = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto shot = platform::View::make<platform::Button>(
            platform::Rect(kScreenshotInset + kScreenshotStep * static_cast<double>(i), kScreenshotInset,
                           kScreenshotWidth, height));
        shot->setBackgroundColor(platform::Color::clear());
        shot->setTag(static_cast<int>(i));
        shot->setBackgroundImageWithUrl(images[i]);
        detailScrollView_->addSubview(shot);
        right = shot->frame().maxX();
    }
    detailScrollView_->setContentSize(
        platform::Size(right + kScreenshotInset, detailScrollView_->frame().height()));
}

std::shared_ptr<platform::View> AppDetailViewController::optionRootTableSectionHeadView() {
    if (sectionHeaderView_) {
        return sectionHeaderView_;
    }
    const double width = view()->frame().width();
    sectionHeaderView_ = platform::View::make<platform::View>(platform::Rect(0, 0, width, kSegmentHeight));
    sectionHeaderView_->setBackgroundColor(platform::Color::white());
    auto segment = [this](double x, const char* title, void (AppDetailViewController::*action)()) {
        auto button = platform::View::make<platform::Button>(platform::Rect(x, 0, 160, kSegmentHeight));
        button->setTitle(std::string(title));
        button->titleLabel().setFont(platform::Font::named("Helvetica", 16));
        button->setTitleColor(platform::Color::black());
        button->setTitleColor(colorWithHexString("#316cbc"), platform::ControlStateSelected);
        button->addTarget(this,
                          platform::bindWeak(this, [action](AppDetailViewController& screen,
                                                            platform::Control&) { (screen.*action)(); }),
                          platform::ControlEventTouchUpInside);
        sectionHeaderView_->addSubview(button);
        return button;
    };
    detailSegmentBtn_ = segment(0, kSegmentDetail, &AppDetailViewController::detailBtnAction);
    appraiseSegmentBtn_ = segment(160, kSegmentAppraise, &AppDetailViewController::appraiseBtnAction);
    for (double y : {0.0, kSegmentHeight}) {
        auto line = platform::View::make<platform::ImageView>(platform::Rect(0, y, width, 0.5));
        line->setImageNamed(kHairlineImage);
        line->setBackgroundColor(platform::Color::clear());
        sectionHeaderView_->addSubview(line);
    }
    selectedLineImgView_ = platform::View::make<platform::ImageView>(platform::Rect(0, 38, 160, 2));
    selectedLineImgView_->setImageNamed(kMarkerImage);
    sectionHeaderView_->addSubview(selectedLineImgView_);
    changeSelectState();
    return sectionHeaderView_;
}

// ---- Appearance

void AppDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    registerForKeyboardNotifications();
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
    platform::AppEnvironment::current().notificationCenter().removeObserver(this);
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
        if (!activityView_) {
            activityView_ =
                ContentSharing::panel(view(), {shouCangBtn_, qqFriends_, wxWeibo_, wxFriends_, sinaWeibo_});
        }
        activityView_->show();
    }
}

bool AppDetailViewController::isLogin() {
    if (appIsLoggedIn()) {
        return true;
    }
    auto login = platform::ViewController::make<LoginViewController>();
    presentViewController(platform::NavigationController::withRoot(login), true);
    return false;
}

bool AppDetailViewController::isShouCang(const std::string& status) {
    return !status.empty() && status == kFavouriteOn;
}

void AppDetailViewController::changeShouCangBtnStateWith(bool favourite) {
    ContentSharing::setFace(*shouCangBtn_,
                            favourite ? ContentSharing::kFavouriteOn : ContentSharing::kFavouriteOff);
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
    hasDetail_ = true;
    if (auto status = appTextField(reply, kDetailFavoriteStatus)) {
        shouCangStatus_ = *status;
    }
    if (auto name = appShownField(reply, kFieldAppName)) {
        appName_ = *name;
    }
    if (auto code = appTextField(reply, kDetailTwoDimensionCode)) {
        twoDimensionCodeUrl_ = *code;
    }
    if (auto id = appShownField(reply, kFieldId)) {
        appId_ = *id;
    }
    if (auto url = appTextField(reply, kDetailUrl)) {
        detailDownloadUrl_ = *url;
    }
    changeShouCangBtnStateWith(isShouCang(shouCangStatus_));
    optionHeadViewWithIcon(reply);
    optionDetailInfoViewWithType(reply);
    if (const Value* screens = reply.find(kDetailPrintScreens); screens != nullptr && screens->isArray()) {
        scrollImgArr_.clear();
        for (std::size_t i = 0; i < screens->size(); ++i) {
            if (const std::string* address = screens->at(i).asString()) {
                scrollImgArr_.push_back(*address);
            }
        }
    }
    if (detailTableView_) {
        detailTableView_->reloadData();
    }
    detailRefit_ = platform::AppEnvironment::current().mainLoop().after(
        kRefitDelay,
        platform::bindWeak(this, [](AppDetailViewController& screen) { screen.resetRootScrollViewFrame(); }));
}

void AppDetailViewController::optionHeadViewWithIcon(const Value& reply) {
    if (auto logo = appTextField(reply, kDetailLogo)) {
        headIconImgView_->setImageWithUrl(*logo);
    }
    if (auto name = appShownField(reply, kFieldAppName)) {
        headTitleLabel_->setText(*name);
    }
    if (const Value* score = reply.find(kFieldScore);
        score != nullptr && (score->isString() || score->isNumber()) && !score->isBool()) {
        const std::int64_t stars = score->integerValue();
        headStarView_->countOfCommentWithInteger(stars);
        if (tongJiStarView_) {
            tongJiStarView_->countOfCommentWithInteger(stars);
        }
    }
    if (auto count = appShownField(reply, kDetailDownloadCount)) {
        headDownNumLabel_->setText(appFormat(kDownloadCountFormat, {*count}));
    }
    if (auto source = appShownField(reply, kDetailSource)) {
        headCompanyLabel_->setText(*source);
    }
}

void AppDetailViewController::optionDetailInfoViewWithType(const Value& reply) {
    optionDetailInfoView();
    if (const Value* types = reply.find(kFieldType);
        types != nullptr && types->isArray() && types->size() > 0) {
        if (const std::string* type = types->at(0).asString()) {
            detailInfoView_->detailInfoTypeLabel()->setText(*type);
        }
    }
    if (auto version = appShownField(reply, kFieldVersion)) {
        detailInfoView_->detailInfoVersionLabel()->setText(*version);
    }
    if (auto time = appShownField(reply, kDetailTime)) {
        detailInfoView_->detailInfoUpdateTimeLabel()->setText(*time);
    }
    if (auto desc = appTextField(reply, kDetailDesc)) {
        platform::Label& label = *detailInfoView_->detailInfoContentLabel();
        const platform::Rect frame = label.frame();
        // Measured at the label's own width, so the text fits the label that shows it.
        const double height =
            platform::TextMetrics::sizeWithFont(*desc, platform::Font::systemFont(kDescFontSize),
                                                platform::Size(frame.width(), kDescWidthLimit),
                                                platform::LineBreak::WordWrap)
                .height;
        label.setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), height));
        label.setText(*desc);
        const platform::Rect block = detailInfoView_->frame();
        detailInfoView_->setFrame(
            platform::Rect(block.x(), block.y(), block.width(), height + kDescBlockExtra));
        if (detailTableView_) {
            detailTableView_->reloadData();
        }
    }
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
    if (!lbTongjiFen_) {
        return;
    }
    if (auto total = appShownField(reply, kStatsTotalScore)) {
        lbTongjiFen_->setText(*total);
    }
    if (auto people = appShownField(reply, kStatsCommentCount)) {
        lbTongjiPeople_->setText(*people + kStatsPeopleSuffix);
    }
    for (int grade = 5; grade >= 1; --grade) {
        const std::string key = kStatsGradePrefix + std::to_string(grade);
        const Value* share = reply.find(key);
        if (share == nullptr || !(share->isString() || share->isInteger() || share->isReal())) {
            continue;
        }
        const auto index = static_cast<std::size_t>(5 - grade);
        gradeBars_[index]->setProgress(share->doubleValue() / 100);
        gradeLabels_[index]->setText(std::to_string(share->integerValue()) + "%");
    }
}

void AppDetailViewController::requestAppCommentList() {
    const std::uint64_t generation = ++commentsGeneration_;
    ServerCall::send(this, OperationId::KVR3103, {{kFieldObjId, objectId()}}, FailurePolicy::Silent,
                     [generation](AppDetailViewController& screen, const ReplyOutcome& outcome) {
                         screen.commentsReply(generation, outcome);
                     });
}

void AppDetailViewController::commentsReply(std::uint64_t generation, const ReplyOutcome& outcome) {
    const auto comments = outcome.record<CommentListModel>();
    // A list the server sent before a later request was made never replaces the newer one.
    if (generation != commentsGeneration_ || !comments) {
        return;
    }
    commentListData_ = comments->dATAS();
    if (appraiseTableView_) {
        appraiseTableView_->reloadData();
    }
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
                                       screen.shouCangStatus_ = add ? kFavouriteOn : kFavouriteOff;
                                       screen.changeShouCangBtnStateWith(add);
                                   });
}

std::optional<std::string> AppDetailViewController::downloadAddress() const {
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
    if (currentTablePage_ != 0) {
        if (isLogin() && commentTextView_->canBecomeFirstResponder()) {
            commentTextView_->becomeFirstResponder();
        }
        return;
    }
    const std::optional<std::string> address = downloadAddress();
    if (!address) {
        return;
    }
    platform::Application& application = platform::Application::shared();
    if (!application.canOpenURL(*address)) {
        return;
    }
    if (!appIsDownloadScheme(*address)) {
        platform::Log::info("AppDetailViewController: a download address of another scheme is not opened");
        return;
    }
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
    return currentTablePage_ == 0 ? detailTableView_.get() : appraiseTableView_.get();
}

void AppDetailViewController::resetRootScrollViewFrame() {
    if (!rootScrollView_) {
        return;
    }
    const double detailHeight = detailTableView_->contentSize().height;
    const double ratingsHeight = appraiseTableView_->contentSize().height;
    detailTableView_->setFrame(platform::Rect(0, 0, kPageWidth, detailHeight));
    appraiseTableView_->setFrame(platform::Rect(kPageWidth, 0, kPageWidth, ratingsHeight));
    rootScrollView_->setFrame(platform::Rect(0, 0, kPageWidth, currentPageTable()->contentSize().height));
    rootScrollView_->setContentSize(
        platform::Size(appraiseTableView_->frame().maxX(), rootScrollView_->frame().height()));
    rootTableView_->reloadData();
}

void AppDetailViewController::detailBtnAction() {
    if (rootScrollView_) {
        rootScrollView_->setContentOffset(detailTableView_->frame().origin, true);
    }
    setCurrentTablePage(0);
}

void AppDetailViewController::appraiseBtnAction() {
    if (rootScrollView_) {
        rootScrollView_->setContentOffset(appraiseTableView_->frame().origin, true);
    }
    setCurrentTablePage(1);
}

void AppDetailViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (&scrollView != rootScrollView_.get()) {
        return;
    }
    const double x = scrollView.contentOffset().x;
    if (x == 0) {
        setCurrentTablePage(0);
    } else if (x == kPageWidth) {
        setCurrentTablePage(1);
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
    if (detailSegmentBtn_) {
        detailSegmentBtn_->setSelected(detail);
        appraiseSegmentBtn_->setSelected(!detail);
    }
    footBtn_->setTitle(std::string(detail ? kFootDownload : kFootAppraise));
    if (selectedLineImgView_) {
        std::weak_ptr<platform::ImageView> marker = selectedLineImgView_;
        const double x = detail ? 0 : 160;
        platform::Animation::animate(kMarkerDuration, [marker, x] {
            if (auto shown = marker.lock()) {
                const platform::Rect frame = shown->frame();
                shown->setFrame(platform::Rect(x, frame.y(), frame.width(), frame.height()));
            }
        });
    }
}

// ---- Tables

int AppDetailViewController::numberOfRowsInSection(platform::TableView& tableView, int /*section*/) {
    if (&tableView == detailTableView_.get()) {
        return 2;
    }
    if (&tableView == appraiseTableView_.get()) {
        return static_cast<int>(commentListData_.size());
    }
    return 1;
}

std::shared_ptr<platform::TableViewCell> AppDetailViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    if (&tableView == appraiseTableView_.get()) {
        auto cell = std::dynamic_pointer_cast<AppCommentTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(AppCommentTableViewCell::kReuseIdentifier));
        if (!cell) {
            cell = AppCommentTableViewCell::create();
        }
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (row < commentListData_.size()) {
            cell->setCellContentWithData(*commentListData_[row]);
        }
        return cell;
    }
    if (&tableView == detailTableView_.get()) {
        static constexpr char kDetailCellIdentifier[] = "_detailTableViewCell";
        auto cell = tableView.dequeueReusableCellWithIdentifier(kDetailCellIdentifier);
        if (!cell) {
            cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                                 kDetailCellIdentifier);
            cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        }
        // A reused cell may hold the other row's view.
        const auto held = cell->contentView()->subviews();
        for (const auto& subview : held) {
            subview->removeFromSuperview();
        }
        if (indexPath.row == 0) {
            if (!scrollImgArr_.empty()) {
                optionDetailScrollViewWithImgs(scrollImgArr_);
                detailScrollView_->removeFromSuperview();
                cell->contentView()->addSubview(detailScrollView_);
            }
        } else {
            optionDetailInfoView();
            detailInfoView_->removeFromSuperview();
            cell->contentView()->addSubview(detailInfoView_);
        }
        return cell;
    }
    static constexpr char kRootCellIdentifier[] = "_rootTableViewCell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kRootCellIdentifier);
    if (!cell) {
        cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                             kRootCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        optionRootScrollView();
        cell->contentView()->addSubview(rootScrollView_);
    }
    return cell;
}

std::optional<double> AppDetailViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                       platform::IndexPath indexPath) {
    if (&tableView == appraiseTableView_.get()) {
        const auto row = static_cast<std::size_t>(indexPath.row);
        const std::string text =
            row < commentListData_.size() ? commentListData_[row]->cONTENT().value_or("") : "";
        return AppCommentTableViewCell::cellHeightWith(text);
    }
    if (&tableView == detailTableView_.get()) {
        if (indexPath.row == 0) {
            return kPageDefaultHeight;
        }
        optionDetailInfoView();
        return detailInfoView_->frame().height();
    }
    const platform::TableView* page = currentPageTable();
    return page != nullptr ? page->contentSize().height : kPageDefaultHeight;
}

std::optional<double> AppDetailViewController::heightForHeaderInSection(platform::TableView& tableView,
                                                                        int /*section*/) {
    return &tableView == rootTableView_.get() ? kSegmentHeight : 0;
}

std::shared_ptr<platform::View> AppDetailViewController::viewForHeaderInSection(
    platform::TableView& tableView, int /*section*/) {
    if (&tableView != rootTableView_.get()) {
        return nullptr;
    }
    return optionRootTableSectionHeadView();
}

void AppDetailViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                      platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- Comment entry

void AppDetailViewController::registerForKeyboardNotifications() {
    platform::NotificationCenter& center = platform::AppEnvironment::current().notificationCenter();
    center.removeObserver(this);
    center.addObserver(
        std::string(platform::kKeyboardWillShowNotification), nullptr,
        platform::bindWeak(this,
                           [](AppDetailViewController& screen, const platform::Notification& notification) {
                               screen.keyboardWasShown(notification.userInfo);
                           }),
        this);
    center.addObserver(
        std::string(platform::kKeyboardWillHideNotification), nullptr,
        platform::bindWeak(this, [](AppDetailViewController& screen,
                                    const platform::Notification&) { screen.keyboardWasHidden(); }),
        this);
}

void AppDetailViewController::moveCommentView(double y, double duration) {
    std::weak_ptr<platform::View> panel = commentView_;
    platform::Animation::animate(duration, [panel, y] {
        if (auto shown = panel.lock()) {
            const platform::Rect frame = shown->frame();
            shown->setFrame(platform::Rect(frame.x(), y, frame.width(), frame.height()));
        }
    });
}

void AppDetailViewController::keyboardWasShown(const Value& userInfo) {
    if (!commentTextView_->isFirstResponder()) {
        return;
    }
    const std::optional<platform::Rect> keyboard = platform::Keyboard::endFrame(userInfo);
    const double keyboardHeight = keyboard ? keyboard->height() : 0;
    moveCommentView(view()->frame().height() - commentView_->frame().height() - keyboardHeight, kPanelUp);
}

void AppDetailViewController::keyboardWasHidden() {
    moveCommentView(view()->frame().height(), kPanelDown);
}

void AppDetailViewController::cancelKeyBoard() {
    if (commentTextView_ && commentTextView_->isFirstResponder()) {
        commentTextView_->resignFirstResponder();
    }
}

std::optional<bool> AppDetailViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& /*recognizer*/) {
    return commentTextView_ && commentTextView_->isFirstResponder();
}

void AppDetailViewController::quXiaoBtnAction() {
    cancelKeyBoard();
}

void AppDetailViewController::tiJiaoBtnAction() {
    requestSendComment();
    cancelKeyBoard();
}

void AppDetailViewController::requestSendComment() {
    const std::string text = commentTextView_->text();
    platform::FormFields values{{kFieldObjId, objectId()},
                                {kFieldScore, std::to_string(starBar_->starNumber() * 2)}};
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
    commentTextView_->setText("");
    starBar_->setStarNumber(5);
    requestAppCommentList();
    requestAppOtherData();
    requestAppDetailInfo();
    showText(kDetailCommentPosted);
}

// ---- Sharing

std::optional<std::string> AppDetailViewController::shareLink() const {
    if (!hasDetail_ || appId_.empty() || !shareLinkBase_) {
        return std::nullopt;
    }
    return *shareLinkBase_ + platform::Url::percentEncoded(appId_);
}

platform::ShareContent AppDetailViewController::shareContent() const {
    platform::ShareContent content;
    const std::string link = shareLink().value_or("");
    content.text = appFormat(kDetailShareText, {appName_, link});
    content.url = link;
    content.title = appName_;
    // Only an image on the web is sent: a server-given address never names a local file.
    if (twoDimensionCodeUrl_.starts_with("http://") || twoDimensionCodeUrl_.starts_with("https://")) {
        content.image = platform::ShareImage::fromUrl(twoDimensionCodeUrl_);
    }
    content.kind = platform::ShareContentKind::WebPage;
    return content;
}

void AppDetailViewController::shareDirectly(platform::ShareTarget target, bool followAccount,
                                            bool statusBarTips) {
    if (!shareLink()) {
        platform::Log::info("AppDetailViewController: nothing to share before the application's detail");
        return;
    }
    // The share holds the screen until its result has been shown.
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    platform::ShareClient::shared().shareContent(
        shareContent(), target, ContentSharing::authOptions(followAccount), statusBarTips,
        [self](const platform::ShareResult& result) { self->shareResult(result, false); });
}

void AppDetailViewController::shareToSinaWeibo() {
    if (!shareLink()) {
        platform::Log::info("AppDetailViewController: nothing to share before the application's detail");
        return;
    }
    // The share holds the screen until its result has been shown.
    auto self = std::static_pointer_cast<AppDetailViewController>(shared_from_this());
    ContentSharing::showSinaWeiboEditView(
        self, std::weak_ptr<platform::ShareViewDelegate>(self), shareContent(),
        [self](const platform::ShareResult& result) { self->shareResult(result, true); });
}

void AppDetailViewController::shareViewWillDisplay(platform::ViewController& controller,
                                                   platform::ShareTarget /*target*/) {
    ShareEditViewStyle::apply(controller);
}

void AppDetailViewController::shareResult(const platform::ShareResult& result, bool throughEditView) {
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        showText(*message);
    }
}

}  // namespace marlevo
