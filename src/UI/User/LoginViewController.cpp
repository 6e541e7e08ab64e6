/*
 * The login screen's controller. viewDidLoad builds the fields, the option boxes and the buttons,
 * and viewDidAppear reads the saved accounts again each time. A login runs loginEvent, then
 * requestLoginParamsIsRight, then loadLoginRequest, and the server's reply reaches loginReply. On
 * success loginReply stores the number and token, writes the automatic-login flag and the saved
 * list, and leaves after kLeaveDelay if isStillShown. accountInfo_ is shared with the drop-down:
 * each call to autoTableView() hands it the current list. So every change to accountInfo_ is
 * followed by that call and then by SavedAccounts::write, keeping the drop-down, the list in
 * memory and the stored list in step.
 */
#include "src/UI/User/LoginViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/User/AccountScreenStyle.h"
#include "src/UI/User/AutoSpreadTableView.h"
#include "src/UI/User/LoginOptionBoxes.h"
#include "src/UI/User/RegisterFlow.h"
#include "src/UI/User/RegisterOneStepViewController.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace login_screen {

// The interface file's layout, in the screen's 320 points.
constexpr platform::Rect kAccountFrame{20, 30, 280, 40};
constexpr platform::Rect kPasswordFrame{20, 85, 280, 40};
// The forgotten-password button's right edge, 236 + 64 = 300, lines up with the fields' right
// edge, 20 + 280 = 300, just under the password field.
constexpr platform::Rect kForgetFrame{236, 137, 64, 30};
constexpr platform::Rect kLoginFrame{20, 190, 280, 44};
constexpr char kForgetColour[] = "316cbc";
// The "注册" item of the navigation bar.
constexpr platform::Rect kRegisterItemFrame{0, 0, 50, 44};
// A 3-point-wide image at the item's left edge (x 0), which sets the title off from the bar's
// other content.
constexpr platform::Rect kRegisterLineFrame{0, 0, 3, 44};
constexpr double kRegisterFontSize = 15;
constexpr char kRegisterColour[] = "555555";  // dark grey

}  // namespace login_screen

// Detaches this controller as a target from the buttons and both fields. The null checks cover a
// controller destroyed before its view loaded, when loadInterfaceFile never ran.
LoginViewController::~LoginViewController() {
    for (const auto& button : {fogetPasswordBtn_, loginBtn_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
    // Both fields are made together in loadInterfaceFile, so testing one stands for both.
    if (loginAccountTextField_) {
        loginAccountTextField_->removeTarget(this);
        loginPasswordTextField_->removeTarget(this);
    }
}

void LoginViewController::loadInterfaceFile() {
    using namespace login_screen;
    loginAccountTextField_ = platform::View::make<platform::TextField>(kAccountFrame);
    loginAccountTextField_->setPlaceholder(kAccountPlaceholder);
    // The account is sent as the phone field of the login form, so it gets a number pad.
    loginAccountTextField_->setKeyboardType(platform::KeyboardType::NumberPad);
    loginPasswordTextField_ = platform::View::make<platform::TextField>(kPasswordFrame);
    loginPasswordTextField_->setPlaceholder(kPasswordPlaceholder);
    loginPasswordTextField_->setSecureTextEntry(true);
    // Go on the password field logs in: shouldReturn calls loginEvent for the field carrying
    // kPasswordFieldTag.
    loginPasswordTextField_->setReturnKeyType(platform::ReturnKeyType::Go);
    loginPasswordTextField_->setTag(kPasswordFieldTag);
    // Uses the same caption style as the boxes' captions, in its own blue.
    fogetPasswordBtn_ = LoginOptionBoxes::makeCaption(kForgetFrame, kForgetPasswordTitle, kForgetColour);
    loginBtn_ = platform::View::make<platform::Button>(kLoginFrame);
    loginBtn_->setTitle(std::string(kLoginTitle));
    loginBtn_->setTitleColor(platform::Color::white());

    view()->addSubview(loginAccountTextField_);
    view()->addSubview(loginPasswordTextField_);
    // The boxes add their four views themselves, so they sit in the view's order between the
    // password field and the forgotten-password button.
    boxes_ = LoginOptionBoxes::create(*view());
    view()->addSubview(fogetPasswordBtn_);
    view()->addSubview(loginBtn_);

    // Turns a member action with no arguments into the (controller, control) handler that bindWeak
    // takes; the control is ignored.
    auto on = [this](void (LoginViewController::*action)()) {
        return platform::bindWeak(
            this, [action](LoginViewController& self, platform::Control&) { (self.*action)(); });
    };
    fogetPasswordBtn_->addTarget(this, on(&LoginViewController::isFogotPasswordEvent),
                                 platform::ControlEventTouchUpInside);
    loginBtn_->addTarget(this, on(&LoginViewController::loginEvent), platform::ControlEventTouchUpInside);
}

void LoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Must run first: every step below uses the controls it makes.
    loadInterfaceFile();
    setTitle(kTitle);
    // Also run in viewWillAppear, since the navigation controller can differ by the time the
    // screen appears.
    switchSwipeBackOff();

    AccountScreenStyle::styleField(*loginAccountTextField_);
    AccountScreenStyle::styleField(*loginPasswordTextField_);
    loginBtn_->setBackgroundImage(AccountScreenStyle::stretched(kLoginButtonImage));
    addRegisterItem();
    addBackNavItem();

    // A shared pointer to this controller, from which the weak delegate and target references
    // below are made.
    auto self = platform::weakSelf(this).lock();
    loginAccountTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    loginPasswordTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    // Stays empty until viewDidAppear reads the saved list, so the drop-down made on the next line
    // starts with no accounts.
    accountInfo_ = SavedAccounts::List{};
    autoTableView();
    // Each edit of the account field is passed to the drop-down, which filters its suggestions by
    // the field's text.
    loginAccountTextField_->addTarget(
        this,
        platform::bindWeak(this,
                           [](LoginViewController& screen, platform::Control& field) {
                               screen.autoTableView()->textFieldValueChanged(
                                   static_cast<platform::TextField&>(field));
                           }),
        platform::ControlEventEditingChanged);
    // Starting to type the password closes the drop-down.
    loginPasswordTextField_->addTarget(
        this,
        platform::bindWeak(this, [](LoginViewController& screen,
                                    platform::Control&) { screen.loginPasswordTextFieldEvent(); }),
        platform::ControlEventEditingDidBegin);

    // The tap on the view that puts the keyboard away; gestureRecognizerShouldBegin decides when
    // it may fire.
    hideTap_ = std::make_shared<platform::TapGestureRecognizer>();
    hideTap_->addTarget(
        std::weak_ptr<const void>(self),
        platform::bindWeak(
            this, [](LoginViewController& screen, platform::GestureRecognizer&) { screen.hideKeyboard(); }));
    hideTap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    // The tap that puts the keyboard away still reaches the control under it.
    hideTap_->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(hideTap_);
}

void LoginViewController::addRegisterItem() {
    using namespace login_screen;
    auto button = platform::View::make<platform::Button>(kRegisterItemFrame);
    button->setTitle(std::string(kRegisterTitle));
    button->titleLabel().setFont(platform::Font::systemFont(kRegisterFontSize));
    button->setTitleColor(colorWithHexString(kRegisterColour));
    // The title sits at the right, away from the line image at the left edge.
    button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
    auto line = platform::View::make<platform::ImageView>(kRegisterLineFrame);
    line->setImage(platform::Picture::named(kRegisterLineImage));
    button->addSubview(line);
    // The button's own touch-up opens the register step.
    button->addTarget(this,
                      platform::bindWeak(
                          this, [](LoginViewController& self, platform::Control&) { self.zhuCeBtnAction(); }),
                      platform::ControlEventTouchUpInside);
    platform::BarButtonItem item;
    item.customView = button;
    // The bar item's action resends touch-up-inside to the button, so tapping the item or the
    // button reaches the same zhuCeBtnAction.
    item.action = platform::bindWeak(
        button, [](platform::Button& tapped) { tapped.sendActions(platform::ControlEventTouchUpInside); });
    navigationItem().setRightBarButtonItem(item);
}

void LoginViewController::switchSwipeBackOff() {
    // Pushed on a tab's swipe-back navigation, the swipe would take the user off a half-done login;
    // it stays off for that navigation.
    if (auto swipeBack =
            std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(navigationController())) {
        swipeBack->setSwipeBackEnabled(false);
    }
}

void LoginViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    switchSwipeBackOff();
    // Hides the tab bar while the login screen is shown.
    TabBarHost::hideFilterView(true, true);
}

void LoginViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Read again on each appearance, so accounts added or removed elsewhere show up. The last
    // entry fills the field, because choosing a suggestion moves that account to the end.
    accountInfo_ = SavedAccounts::read();
    if (!accountInfo_.entries.empty()) {
        oldLoginAccount_ = SavedAccounts::accountOf(accountInfo_.entries.back());
        loginAccountTextField_->setText(oldLoginAccount_);
    }
    autoTableView();
    const std::string& account = loginAccountTextField_->text();
    // Example: the list holds one account and the field now holds it, so the first box is ticked
    // and the password field takes focus. With an empty list the box is unticked and the account
    // field takes focus.
    if (!accountInfo_.entries.empty() &&
        (account.empty() || SavedAccounts::contains(accountInfo_, account))) {
        boxes_->showSaveTicked(true);
        loginPasswordTextField_->becomeFirstResponder();
    } else {
        boxes_->showSaveTicked(false);
        loginAccountTextField_->becomeFirstResponder();
    }
}

// Made on first call, bound to the account field. Each call resets its data source from
// accountInfo_, which is why the code that changes the list calls it afterwards.
const std::shared_ptr<AutoSpreadTableView>& LoginViewController::autoTableView() {
    if (!autoTableView_) {
        autoTableView_ = AutoSpreadTableView::initWithTextField(loginAccountTextField_, *this, {});
        autoTableView_->setDataDelegate(std::weak_ptr<AutoSpreadTableViewDelegate>(platform::weakSelf(this)));
    }
    autoTableView_->setDataSourceOfTableArr(SavedAccounts::accounts(accountInfo_));
    return autoTableView_;
}

// Does nothing when the screen is not inside a navigation controller; the same holds for the
// forgotten-password path below.
void LoginViewController::zhuCeBtnAction() {
    if (auto navigation = navigationController()) {
        auto step = platform::ViewController::make<RegisterOneStepViewController>();
        step->setTypeOfView(RegisterFlow::kRegister);
        navigation->pushViewController(step, true);
    }
}

void LoginViewController::isFogotPasswordEvent() {
    if (auto navigation = navigationController()) {
        auto step = platform::ViewController::make<RegisterOneStepViewController>();
        step->setTypeOfView(RegisterFlow::kFindPassword);
        navigation->pushViewController(step, true);
    }
}

std::shared_ptr<platform::Button> LoginViewController::saveAccountBtn() const {
    // nullptr until the view loads, because boxes_ is made in loadInterfaceFile; the three
    // accessors below behave the same way.
    return boxes_ ? boxes_->saveAccountBtn() : nullptr;
}

std::shared_ptr<platform::Button> LoginViewController::autoLoginBtn() const {
    return boxes_ ? boxes_->autoLoginBtn() : nullptr;
}

std::shared_ptr<platform::ImageView> LoginViewController::saveBtnImageView() const {
    return boxes_ ? boxes_->saveBtnImageView() : nullptr;
}

std::shared_ptr<platform::ImageView> LoginViewController::autoBtnImageView() const {
    return boxes_ ? boxes_->autoBtnImageView() : nullptr;
}

std::optional<bool> LoginViewController::shouldChangeCharactersInRange(platform::TextField& field,
                                                                       platform::TextRange range,
                                                                       const std::string& replacement) {
    if (&field == loginAccountTextField_.get()) {
        // A number that is not saved ticks the first box only while the automatic login holds it.
        const std::string text =
            platform::TextInput::replacing(field.text(), range, replacement).value_or(field.text());
        // Example: typing the first digit of an unsaved number gives unsaved = true, so the box is
        // ticked only if automatic login is on. Clearing the field counts as saved and ticks it.
        const bool unsaved = !text.empty() && !SavedAccounts::contains(accountInfo_, text);
        boxes_->showSaveTicked(!unsaved || boxes_->logsInAutomatically());
    } else if (&field == loginPasswordTextField_.get() && autoTableView_) {
        autoTableView_->hideOptionsView();
    }
    // The edit itself is always allowed; this only updates the box and the drop-down.
    return true;
}

std::optional<bool> LoginViewController::shouldReturn(platform::TextField& field) {
    // Only the password field, tagged kPasswordFieldTag, logs in on return; return is allowed for
    // both fields.
    if (field.tag() == kPasswordFieldTag) {
        loginEvent();
    }
    return true;
}

void LoginViewController::hideKeyboard() {
    for (const auto& field : {loginAccountTextField_, loginPasswordTextField_}) {
        if (field->isEditing()) {
            field->resignFirstResponder();
        }
    }
}

std::optional<bool> LoginViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& /*recognizer*/) {
    const bool editing = loginAccountTextField_->isEditing() || loginPasswordTextField_->isEditing();
    // The tap begins only while a field is editing. While the drop-down is visible it does not
    // begin, so the keyboard stays up while a suggestion is picked.
    return editing && (!autoTableView_ || autoTableView_->isHidden());
}

void LoginViewController::loginPasswordTextFieldEvent() {
    if (autoTableView_) {
        autoTableView_->hideOptionsView();
    }
}

// Called when a suggestion is deleted: it is removed from the list and the drop-down, then the
// list is written so the deletion lasts.
void LoginViewController::removeObject(const std::string& account) {
    SavedAccounts::remove(accountInfo_, account);
    autoTableView()->dropSuggestion(account);
    SavedAccounts::write(accountInfo_);
}

void LoginViewController::remindIsSaveOfpreviouslyAfterSelectedAccount(long row) {
    const std::vector<std::string>& suggestions = autoTableView_->suggestionOptions();
    // Rows outside the current suggestions skip the reordering but still tick the box.
    if (row >= 0 && static_cast<std::size_t>(row) < suggestions.size()) {
        const std::string account = suggestions[static_cast<std::size_t>(row)];
        // Moves the chosen account to the end, where viewDidAppear will find it next time. Nothing
        // is done for the account already filled in at appearance, and nothing is written when
        // moveToEnd reports no change.
        if (account != oldLoginAccount_ && SavedAccounts::moveToEnd(accountInfo_, account)) {
            autoTableView();
            SavedAccounts::write(accountInfo_);
        }
    }
    // A chosen suggestion is a saved account, so the first box shows as ticked.
    boxes_->showSaveTicked(true);
}

void LoginViewController::loginEvent() {
    if (requestLoginParamsIsRight()) {
        loadLoginRequest();
    }
}

// Only the password is checked; an empty account passes to the request.
bool LoginViewController::requestLoginParamsIsRight() {
    if (loginPasswordTextField_->text().empty()) {
        HudPresenter::shared().showTextHUDWithMsg(kEmptyPassword, view().get());
        loginPasswordTextField_->becomeFirstResponder();
        return false;
    }
    return true;
}

void LoginViewController::loadLoginRequest() {
    // Ends editing before the HUD shows, which also closes the keyboard.
    platform::Keyboard::current().endEditing(*view(), true);
    HudPresenter::shared().showHUDWithMsg(kLoggingIn, *view());
    // What was sent is what the reply is about, whatever the fields hold by then.
    const std::string account = loginAccountTextField_->text();
    const std::string password = loginPasswordTextField_->text();
    const platform::FormFields values{{kFieldPhone, account}, {kFieldPassword, password}};
    // The reply handler gets the account and password captured here, not the fields' later text.
    // The second handler only hides the HUD.
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        OperationId::KVR2102, values,
        platform::bindWeak(this,
                           [account, password](LoginViewController& self, const ManagerHttpBase::Operation&,
                                               const std::optional<Value>& reply) {
                               self.loginReply(account, password, reply);
                           }),
        platform::bindWeak(this, [](LoginViewController& self, bool) {
            HudPresenter::shared().hideAllHUDFormeView(*self.view());
        }));
    // When no operation came back, the HUD shown above is hidden at once.
    if (!sent) {
        HudPresenter::shared().hideAllHUDFormeView(*view());
    }
}

void LoginViewController::loginReply(const std::string& account, const std::string& password,
                                     const std::optional<Value>& reply) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    HudPresenter::shared().hideAllHUDFormeView(*view());
    // A missing or non-dictionary reply ends here silently; the HUD is already hidden.
    if (!reply || !reply->isDictionary()) {
        return;
    }
    // A success without a token logs nobody in.
    const std::optional<std::string> token = ManagerHttpBase::isSuccessReply(reply)
                                                 ? ManagerHttpBase::keptText(*reply, kFieldToken)
                                                 : std::nullopt;
    // Refused or tokenless replies show the server's message, or kFailed when it is empty, and
    // leave the shared state and the saved list untouched.
    if (!token) {
        const std::string message = ManagerHttpBase::replyText((*reply)[kReplyMsg]);
        HudPresenter::shared().showTextHUDWithMsg(message.empty() ? kFailed : message, view().get());
        return;
    }
    state.setPhoneNumber(account);
    state.setToken(*token);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The automatic-login flag follows the second box at the moment of success.
    defaults.setBool(kAutoLoginKey, boxes_->logsInAutomatically());
    defaults.synchronize();
    // With the first box ticked the account is saved with the password that was sent; otherwise
    // any saved entry for it is dropped.
    if (boxes_->savesAccount()) {
        SavedAccounts::add(accountInfo_, account, password);
    } else {
        SavedAccounts::remove(accountInfo_, account);
    }
    autoTableView();
    SavedAccounts::write(accountInfo_);
    // Leaves after kLeaveDelay (0.3 s), but only if isStillShown. A screen the user navigated away
    // from meanwhile is not moved.
    leave_ = platform::AppEnvironment::current().mainLoop().after(
        kLeaveDelay, platform::bindWeak(this, [](LoginViewController& self) {
            if (self.isStillShown()) {
                self.loginSuccessEvent();
            }
        }));
}

bool LoginViewController::isStillShown() {
    auto navigation = navigationController();
    if (!navigation) {
        return false;
    }
    const auto& stack = navigation->viewControllers();
    // Off its navigation controller's stack means it was already popped.
    if (std::find(stack.begin(), stack.end(), shared_from_this()) == stack.end()) {
        return false;
    }
    // Still shown when presented, or when its navigation controller's view is in a window.
    return presentingViewController() != nullptr || navigation->view()->window() != nullptr;
}

void LoginViewController::loginSuccessEvent() {
    // A presented screen is dismissed; a pushed one returns its navigation controller to the root.
    if (presentingViewController()) {
        dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
}

void LoginViewController::backBtnAction(platform::Button& /*sender*/) {
    // A presented screen is dismissed with no change to the login state.
    if (presentingViewController()) {
        dismissViewController(true);
        return;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // A pushed screen holding a token first turns automatic login off and logs out, then returns
    // to the root.
    if (state.token()) {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setBool(kAutoLoginKey, false);
        defaults.synchronize();
        state.userLoginOut();
    }
    if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
}

}  // namespace marlevo
