/*
 * Shows the user-centre menu from a fixed two-section table and routes each tap. A row naming a
 * screen class has that screen built through ScreenRegistry and pushed. The one row with no class
 * asks for confirmation before logging out. On confirmation, automatic login is switched off in
 * user defaults, the shared login state is cleared and the stack pops to its root. After
 * kLoginQuitDelay a notification is posted. viewDidLoad fills listDatasArr_ before the table is
 * made, because the selection handler looks rows up in it.
 */
#include "src/UI/User/UserCenterViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

using platform::Value;

namespace {

// Section 0 holds three rows that open screens. Section 1 holds the single log-out row, whose
// class slot is nullptr; didSelectRowAtIndexPath shows the log-out alert for any row whose class
// text comes back empty.
const UserCenterRow kCentreMenu[][3] = {
    {{"个人信息", "userCenter_xinxi", "UserInfoViewController", "box-border-top.jpg", "YES", "YES"},
     {"修改密码", "userCenter_mima", "RegisterOneStepViewController", "box-border-mid.jpg", "YES", "YES"},
     {"变更手机号码", "userCenter_Phone", "RegisterOneStepViewController", "box-border-bottom", "NO", "YES"}},
    {{"         安全退出", nullptr, nullptr, "userInfo_green_btn", "NO", "NO"}},
};
// Only rows naming this class are given an argument from kCentreFlows.
constexpr char kCentreRegisterStep[] = "RegisterOneStepViewController";
// The code flow of each row that opens the first step: 1 the password change, 3 the phone change.
constexpr const char* kCentreFlows[] = {"", "1", "3"};
constexpr char kCentreAlertTitle[] = "提示";
constexpr char kCentreAlertMessage[] = "确定要退出登录吗？";
constexpr char kCentreAlertCancel[] = "取消";
constexpr char kCentreAlertConfirm[] = "确定";
// The alert is built with the cancel button first and one other button, so index 1 is "确定".
constexpr int kCentreConfirmIndex = 1;
constexpr double kCentreRowHeight = 44;
constexpr double kCentreFirstHeader = 10;
// Taken off the view's height for the second section's header, which pushes the log-out row down:
// a 667-point view gives a 467-point header.
constexpr double kCentreLastHeaderRoom = 200;
constexpr double kCentreFooter = 1;
constexpr double kCentreButtonFontSize = 22;
constexpr char kCentreLineImage[] = "news_line";

}  // namespace

UserCenterViewController::~UserCenterViewController() = default;

void UserCenterViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    // Must run before optionTableView, so the table has rows to show from its first load.
    optionDataSorece();
    optionTableView();
    addBackNavItem();
}

void UserCenterViewController::optionDataSorece() {
    listDatasArr_ = UserCenterRow::sections(kCentreMenu);
}

void UserCenterViewController::optionTableView() {
    // The second section's header follows the view's height (heightForHeaderInSection).
    makeMenuTable(view()->bounds(), {kCentreRowHeight, kCentreFirstHeader, 0.0, kCentreFooter});
    tableView_->setShowsHorizontalScrollIndicator(false);
}

void UserCenterViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Runs on every appearance, since other screens may show the filter view again.
    TabBarHost::hideFilterView(true, true);
}

void UserCenterViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Paired with PageView::end in viewDidDisappear, so each visit is tracked as one span.
    PageView::begin(kPageViewName, *this);
}

void UserCenterViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void UserCenterViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

std::shared_ptr<platform::TableViewCell> UserCenterViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // Every row shares one reuse identifier; all content is set again below, so a reused cell
    // keeps nothing from its last row.
    auto cell = UserCenterListTableViewCell::menuRow(tableView, "AdministrateViewController",
                                                     platform::TableViewCellStyle::Default, true);
    const Value& row = menuRow(indexPath);
    const auto& text = cell->contentTextLabel();
    text->setText(UserCenterListTableViewCell::rowText(row, DATA_DIC_TITLE_KEY));
    // Section 1 is the log-out row, which is drawn as a large white caption on its button image.
    if (indexPath.section == 1) {
        text->setFont(platform::Font::systemFont(kCentreButtonFontSize));
        text->setTextColor(platform::Color::white());
    }
    cell->showRowPictures(row, kCentreLineImage);
    return cell;
}

std::optional<double> UserCenterViewController::heightForHeaderInSection(platform::TableView&, int section) {
    // Only section 0 gets the fixed gap. Every other section is sized from the current frame, so a
    // view shorter than 200 points would get a negative height.
    return section == 0 ? kCentreFirstHeader : view()->frame().height() - kCentreLastHeaderRoom;
}

void UserCenterViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                       platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Returns nullptr for an index path outside the table, and such a tap is ignored.
    const Value* row = UserCenterRow::rowAt(listDatasArr_, indexPath);
    if (row == nullptr) {
        return;
    }
    const std::string className = UserCenterListTableViewCell::rowText(*row, DATA_DIC_CLASS_KEY);
    if (className.empty()) {
        auto alert = platform::View::make<platform::AlertView>(
            kCentreAlertTitle, kCentreAlertMessage,
            std::weak_ptr<platform::AlertViewDelegate>(platform::weakSelf(this)), kCentreAlertCancel,
            std::vector<std::string>{kCentreAlertConfirm});
        alert->show();
        return;
    }
    // The row < 3 test keeps the lookup inside kCentreFlows. Row 1 (修改密码) gets "1", row 2 (变更手机号码)
    // gets "3", and row 0 opens UserInfoViewController with "".
    const std::string argument =
        className == kCentreRegisterStep && indexPath.section == 0 && indexPath.row < 3
            ? kCentreFlows[indexPath.row]
            : "";
    // Returns an empty pointer when no screen is registered under that class name; the tap then
    // only logs a warning.
    auto screen = platform::ScreenRegistry::shared().make(className, argument);
    if (!screen) {
        platform::Log::warning("UserCenterViewController: no screen " + className + " to open yet");
        return;
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
}

void UserCenterViewController::clickedButtonAtIndex(platform::AlertView& /*alertView*/, int buttonIndex) {
    // Cancel, or any index other than the confirm button, leaves the login untouched.
    if (buttonIndex != kCentreConfirmIndex) {
        return;
    }
    platform::UserDefaults& defaults = platform::AppEnvironment::current().userDefaults();
    defaults.setBool(protocol::kAutoLoginKey, false);
    // Writes the flag out before the login state is cleared below.
    defaults.synchronize();
    // Runs before the pop, so the root screen already sees the user as logged out.
    ManagerGlobeUntil::sharedManager().userLoginOut();
    auto self = platform::sharedSelf(this);
    if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
    // The notice follows the pop even though this screen has left the stack: the call keeps it.
    loginQuit_ =
        platform::AppEnvironment::current().mainLoop().after(kLoginQuitDelay, [self] { self->trLoginOut(); });
}

// The notification carries no payload; whoever observes kLoginQuit decides what happens next.
void UserCenterViewController::trLoginOut() {
    platform::AppEnvironment::current().notificationCenter().post(kLoginQuit);
}

}  // namespace marlevo
