/*
 * Builds the 我的 screen from a lazily made header card, a menu table filled from kMineMenu, and
 * four share buttons that feed a share panel made on first use. On each appearance it compares the
 * session token with the one the stored user information was loaded with, and clears that
 * information when they differ. While logged in it also sends KVR2108 and shows the nick name the
 * reply brings. A row with a class name pushes the screen the registry makes for it, and the first
 * row does so only after the login check; rows without a class name are told apart by their title.
 * Direct shares and the Sina Weibo edit view both build their content from the download page under
 * the server's base URL and both end in shareResult.
 */
#include "src/UI/User/AdministrateViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeiboClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/Window.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ContentSharing.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/ShareEditViewStyle.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/Base/UpdateCheckHost.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "src/UI/User/UserInfoShowView.h"

namespace marlevo {

using platform::Value;

namespace {

// The menu, section by section.
const UserCenterRow kMineMenu[][3] = {
    {{"个人中心", "ico-my0", "UserCenterViewController", "box-border-top.jpg", "YES", "YES"},
     {"我的收藏", "ico-my1", "UserCollectViewController", "box-border-mid.jpg", "YES", "YES"},
     {"我的消息", "ico-my2", "UserMessageViewController", "box-border-bottom", "NO", "YES"}},
    {{"反馈与建议", "ico-my3", "UserFeedBackViewController", "box-border-top.jpg", "YES", "YES"},
     {"关于Marlevo", "ico-my4", "AboutViewController", "box-border-mid.jpg", "YES", "YES"},
     {"把Marlevo告诉朋友", "ico-my5", nullptr, "box-border-bottom", "NO", "YES"}},
    {{"检测升级", "ico-my6", nullptr, "box-borde", "NO", "YES"}},
};
// Must equal the title in kMineMenu exactly, because didSelectRowAtIndexPath finds the share row,
// which has no class, by comparing titles.
constexpr char kMineShareRow[] = "把Marlevo告诉朋友";
// Matched by title like the share row; the update row has no class either.
constexpr char kMineUpdateRow[] = "检测升级";
constexpr char kMineUpdateMode[] = "A";
// Pushed with the argument kRegisterFlow through pushScreen, so it opens only if the registry
// knows this class name.
constexpr char kRegisterStepClass[] = "RegisterOneStepViewController";
constexpr char kRegisterFlow[] = "0";

// Layout.
constexpr platform::Rect kMineHeaderFrame{10, 10, 300, 75};
// The table starts where the header card ends: its frame is at y 10 with a height of 75, which
// gives 85.
constexpr double kMineTableY = 85;
// Subtracted from the view's height to give the table's height on system 7 or later;
// kMineTableRoomOld is used below 7. For example, a 568-point view gives 367 or 387.
constexpr double kMineTableRoom = 201;
constexpr double kMineTableRoomOld = 181;
constexpr double kMineRowHeight = 44;
constexpr double kMineSectionHeader = 10;
constexpr double kMineTitleSize = 15;
constexpr char kMineTitleFont[] = "Helvetica";
constexpr char kMineTitleColour[] = "141414";
constexpr char kMineLineImage[] = "news_line_center";

// Sharing.
constexpr char kMineShareIcon[] = "icon-80";
constexpr char kMineShareIconType[] = "png";
constexpr char kMineShareTitle[] = "Marlevo";
constexpr char kMineShareText[] =
    "Marlevo：现货交易、物流与互联网金融一站式商务平台，随时随地掌握行情与资讯。";
constexpr char kMineDownloadPage[] = "download.jsp";
// The download page's second address, the link of a Sina Weibo share (its text carries the first).
constexpr char kMineWeiboLinkQuery[] = "?from=weibo";
// What a successful direct share writes to the log.
constexpr char kMineShareSuccessLog[] = "success";

}  // namespace

AdministrateViewController::~AdministrateViewController() = default;

// Made on the first call and kept, so viewDidLoad, viewWillAppear and the reply handler all reach
// the same card. The card's delegate is set weakly to this screen.
const std::shared_ptr<UserInfoShowView>& AdministrateViewController::infoShowView() {
    if (!infoShowView_) {
        infoShowView_ = platform::View::make<UserInfoShowView>(kMineHeaderFrame);
        infoShowView_->setDelegate(platform::weakSelf(this));
    }
    return infoShowView_;
}

void AdministrateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    setTitle(kTitle);
    view()->addSubview(infoShowView());
    // Starts with an empty dictionary, so showNickName has something to read before any reply
    // arrives.
    userInfoDict_ = Value::dictionary();
    optionDataSorece();
    optionTableView();
    // Only the buttons are made here; the panel that holds them waits until the first share.
    optionShareView();
}

void AdministrateViewController::optionDataSorece() {
    listDatasArr_ = UserCenterRow::sections(kMineMenu);
}

void AdministrateViewController::optionTableView() {
    const platform::Rect frame = view()->frame();
    const bool modern = platform::AppEnvironment::current().device().systemMajorVersion() >= 7;
    // The x and width follow the view, and the height leaves room below the table; the numbers in
    // braces are the row height, two section spacings of 10, and 0.
    makeMenuTable(platform::Rect(frame.x(), kMineTableY, frame.width(),
                                 frame.height() - (modern ? kMineTableRoom : kMineTableRoomOld)),
                  {kMineRowHeight, kMineSectionHeader, kMineSectionHeader, 0.0});
    tableView_->setShowsVerticalScrollIndicator(false);
}

void AdministrateViewController::optionShareView() {
    // Each action is bound weakly to this screen, so a tap that comes after the screen is gone
    // does nothing. WeChat Moments and WeChat friends ask for status-bar tips, and QQ does not.
    sinaWeibo_ = ContentSharing::button(
        ContentSharing::kSinaWeibo,
        platform::bindWeak(this, [](AdministrateViewController& self) { self.shareToSinaWeibo(); }));
    wxWeibo_ = ContentSharing::button(ContentSharing::kWeChatMoments,
                                      platform::bindWeak(this, [](AdministrateViewController& self) {
                                          self.shareDirectly(platform::ShareTarget::WeChatMoments, true);
                                      }));
    qqFriends_ = ContentSharing::button(ContentSharing::kQQFriends,
                                        platform::bindWeak(this, [](AdministrateViewController& self) {
                                            self.shareDirectly(platform::ShareTarget::QQFriend, false);
                                        }));
    wxFriends_ = ContentSharing::button(ContentSharing::kWeChatFriends,
                                        platform::bindWeak(this, [](AdministrateViewController& self) {
                                            self.shareDirectly(platform::ShareTarget::WeChatFriend, true);
                                        }));
}

void AdministrateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // The two optionals compare unequal on logout (none), on a first login, and on a switch of
    // account. In each of these cases the old information is dropped.
    if (state.token() != userInfoToken_) {
        // The information of another login (or of none) is not this user's.
        userInfoDict_ = Value::dictionary();
        userInfoToken_ = state.token();
    }
    if (state.token()) {
        // The nick name is shown at once from whatever the dictionary holds, possibly empty, and
        // again when the reply arrives. The login ID comes from the stored phone number, or is
        // empty without one.
        infoShowView()->userinfoShowWith(UserInfoShowView::kModeLoggedIn);
        requestUserInfo();
        showNickName();
        infoShowView()->loginIDLabel()->setText(state.phoneNumber().value_or(""));
    } else {
        infoShowView()->userinfoShowWith(UserInfoShowView::kModeLoggedOut);
    }
    // Shows the tab bar again; shareToSinaWeibo may have hidden it.
    TabBarHost::hideFilterView(false, true);
}

void AdministrateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Begun here and ended in viewDidDisappear under the same page name, so each visible stretch
    // is timed once.
    PageView::begin(kPageViewName, *this);
}

void AdministrateViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void AdministrateViewController::requestUserInfo() {
    // The token at send time, carried into the handler so that the reply can be checked against
    // the session it was asked for.
    const std::optional<std::string> sentToken = ManagerGlobeUntil::sharedManager().token();
    ServerCall::send(this, OperationId::KVR2108, {}, FailurePolicy::Silent,
                     [sentToken](AdministrateViewController& self, const ReplyOutcome& outcome) {
                         self.userInfoReply(sentToken, outcome);
                     });
}

void AdministrateViewController::userInfoReply(const std::optional<std::string>& sentToken,
                                               const ReplyOutcome& outcome) {
    // Dropped when no one was logged in at send time, or when the token has changed or gone since
    // then. The information of one login never lands on another.
    if (!sentToken || ManagerGlobeUntil::sharedManager().token() != sentToken) {
        return;  // an answer for a login that has ended
    }
    // A refused or failed reply keeps the information already shown; the policy of the call is
    // Silent.
    if (!outcome.accepted()) {
        return;
    }
    userInfoDict_ = outcome.reply();
    // Records which token the new information belongs to, for the comparison in viewWillAppear.
    userInfoToken_ = sentToken;
    showNickName();
}

void AdministrateViewController::showNickName() {
    infoShowView()->nameLabel()->setText(
        UserCenterListTableViewCell::rowText(userInfoDict_, protocol::kFieldNickName));
    // Asks the card to lay out again with the new name text.
    infoShowView()->setNeedsLayout();
}

bool AdministrateViewController::isLogin() {
    return ScreenNavigator::shared().loggedInElsePresent(*this);
}

void AdministrateViewController::loginEvent() {
    auto login = platform::ViewController::make<LoginViewController>();
    // The login screen is shown modally inside its own navigation controller.
    presentViewController(platform::NavigationController::withRoot(login), true);
}

void AdministrateViewController::registerEvent() {
    pushScreen(kRegisterStepClass, kRegisterFlow);
}

void AdministrateViewController::click() {
    platform::Log::info("------");
}

void AdministrateViewController::pushScreen(const std::string& className, const std::string& argument) {
    // The registry makes the screen from its class name; the argument is passed along with it, and
    // an empty argument is the default.
    auto screen = platform::ScreenRegistry::shared().make(className, argument);
    if (!screen) {
        platform::Log::warning("AdministrateViewController: no screen " + className + " to open yet");
        return;
    }
    // Without a navigation controller the screen that was made is simply dropped.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
}

// ---- Table

std::shared_ptr<platform::TableViewCell> AdministrateViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = UserCenterListTableViewCell::menuRow(tableView, kCellIdentifier,
                                                     platform::TableViewCellStyle::Default, true);
    // Rows come from menuRow in the base class; their pictures and line image are drawn by
    // showRowPictures, so no accessory is added.
    const Value& row = menuRow(indexPath);
    cell->contentTextLabel()->setText(UserCenterListTableViewCell::rowText(row, DATA_DIC_TITLE_KEY));
    cell->contentTextLabel()->setFont(platform::Font::named(kMineTitleFont, kMineTitleSize));
    cell->contentTextLabel()->setTextColor(colorWithHexString(kMineTitleColour));
    cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
    cell->showRowPictures(row, kMineLineImage);
    return cell;
}

void AdministrateViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                         platform::IndexPath indexPath) {
    // Deselected at once, so the row does not stay highlighted after a push or a panel.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // rowAt answers null for an index outside listDatasArr_, and such a tap is ignored.
    const Value* found = UserCenterRow::rowAt(listDatasArr_, indexPath);
    if (found == nullptr) {
        return;
    }
    const Value row = *found;
    const std::string className = UserCenterListTableViewCell::rowText(row, DATA_DIC_CLASS_KEY);
    const std::string title = UserCenterListTableViewCell::rowText(row, DATA_DIC_TITLE_KEY);
    if (!className.empty()) {
        // Only the first row of the first section (个人中心) is gated. isLogin presents the login
        // screen itself when it answers false.
        if (indexPath.section == 0 && indexPath.row == 0 && !isLogin()) {
            return;
        }
        pushScreen(className);
    } else if (title == kMineShareRow) {
        showSharePanel();
    } else if (title == kMineUpdateRow) {
        // The check runs only when an update host exists; otherwise the tap does nothing.
        if (auto host = UpdateCheckHost::current()) {
            host->checkUpdate(kMineUpdateMode);
        }
    }
}

// ---- Sharing

std::optional<std::string> AdministrateViewController::downloadPageUrl() {
    const std::optional<std::string>& base = ManagerGlobeUntil::sharedManager().baseUrl();
    if (!base) {
        return std::nullopt;
    }
    return *base + kMineDownloadPage;
}

void AdministrateViewController::showSharePanel() {
    // Made once, over the key window or this view when there is no key window. Later shares reuse
    // it with the same anchor and buttons, in the order QQ, Moments, WeChat friends, Sina Weibo.
    if (!activityView_) {
        std::shared_ptr<platform::View> window = platform::Application::shared().keyWindow();
        activityView_ =
            ContentSharing::panel(window ? window : view(), {qqFriends_, wxWeibo_, wxFriends_, sinaWeibo_});
    }
    activityView_->show();
}

platform::ShareContent AdministrateViewController::shareContent(bool forSinaWeibo) const {
    // Empty when there is no base URL, but both share paths return before this when there is none.
    const std::string link = downloadPageUrl().value_or("");
    platform::ShareContent content;
    content.title = kMineShareTitle;
    content.kind = platform::ShareContentKind::News;
    const std::filesystem::path icon =
        platform::AppEnvironment::current().pathForResource(kMineShareIcon, kMineShareIconType);
    // The icon is attached only when the resource is found.
    if (!icon.empty()) {
        content.image = platform::ShareImage::fromFile(icon);
    }
    // For Sina Weibo the link goes into the text as well, and the url gets the query. A link L
    // gives the text "…平台，… L" and the url "L?from=weibo"; the other targets get the text alone
    // and the plain link.
    if (forSinaWeibo) {
        content.text = std::string(kMineShareText) + " " + link;
        content.url = link + kMineWeiboLinkQuery;
    } else {
        content.text = kMineShareText;
        content.url = link;
    }
    return content;
}

void AdministrateViewController::shareDirectly(platform::ShareTarget target, bool statusBarTips) {
    if (!downloadPageUrl()) {
        platform::Log::warning("AdministrateViewController: nothing to share without the server's address");
        return;
    }
    // Shared with the non-Weibo content and authOptions(false). The result comes back weakly
    // bound, as a share without the edit view.
    platform::ShareClient::shared().shareContent(
        shareContent(false), target, ContentSharing::authOptions(false), statusBarTips,
        platform::bindWeak(this, [](AdministrateViewController& self, const platform::ShareResult& result) {
            self.shareResult(result, false);
        }));
}

void AdministrateViewController::shareToSinaWeibo() {
    if (!downloadPageUrl()) {
        platform::Log::warning("AdministrateViewController: nothing to share without the server's address");
        return;
    }
    // Without the Weibo app installed, the tab bar is hidden while the edit view is up.
    // shareResult brings it back.
    if (!platform::WeiboClient::shared().isAppInstalled()) {
        TabBarHost::hideFilterView(true, true);
    }
    // A strong pointer to this screen, which serves both as the presenter and, weakly, as the edit
    // view's delegate.
    auto self = platform::weakSelf(this).lock();
    ContentSharing::showSinaWeiboEditView(
        self, std::weak_ptr<platform::ShareViewDelegate>(self), shareContent(true),
        platform::bindWeak(this, [](AdministrateViewController& screen, const platform::ShareResult& result) {
            screen.shareResult(result, true);
        }));
}

void AdministrateViewController::shareViewWillDisplay(platform::ViewController& controller,
                                                      platform::ShareTarget /*target*/) {
    ShareEditViewStyle::apply(controller);
}

void AdministrateViewController::shareResult(const platform::ShareResult& result, bool throughEditView) {
    // An edit-view result always restores the tab bar, whatever its state. A direct share only
    // logs on success.
    if (throughEditView) {
        // The tab bar comes back whatever the edit view ended with.
        TabBarHost::hideFilterView(false, true);
    } else if (result.state == platform::ShareResponseState::Success) {
        platform::Log::info(kMineShareSuccessLog);
    }
    // The HUD appears on this screen's view only when the sharing helper gives a message for this
    // result.
    if (const std::optional<std::string> message = ContentSharing::resultMessage(result, throughEditView)) {
        HudPresenter::shared().showTextHUDWithMsg(*message, view().get());
    }
}

}  // namespace marlevo
