/*
 * Takes the phone number for one of the four account flows chosen by `typeOfView_`, checks it, and
 * sends one server request before pushing the code step. The phone change sends operation KVR2102
 * with the number and password, and the other flows send KVR2104 with a code "TYPE". Each request
 * goes through `send`, which shows the loading HUD, hides it on every reply, and on acceptance
 * schedules `handOver` 0.3 s later. `handOver` runs only while this screen is still on top of its
 * stack. `viewWillAppear` must run after `viewDidLoad` has built the controls, and it rebuilds
 * lock state, title, visibility and layout on every appearance.
 */
#include "src/UI/User/RegisterOneStepViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/User/AccountScreenStyle.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/RegisterFlow.h"
#include "src/UI/User/RegisterTwoStepViewController.h"
#include "src/UI/User/SavedAccounts.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace phone_step {

// The interface file's layout; the flow moves the buttons.
constexpr platform::Rect kPhoneFrame{20, 30, 280, 40};
// With these frames, `recoverSubViewFrame` puts the main button at 93 + 40 + 23 = 156, which is
// its own frame's top.
constexpr platform::Rect kPasswordFrame{20, 93, 280, 40};
constexpr platform::Rect kMainButtonFrame{20, 156, 280, 44};
// `changeSubViewFrame` moves this button to 93 + 44 + 23 = 160 once the main button sits at 93.
constexpr platform::Rect kHadAccountFrame{20, 223, 280, 30};
constexpr double kHadAccountFontSize = 14;
constexpr char kHadAccountColour[] = "316cbc";

}  // namespace phone_step

// The two buttons are made together in `loadInterfaceFile`, so checking one covers both; if the
// view never loaded, neither exists and nothing is detached.
RegisterOneStepViewController::~RegisterOneStepViewController() {
    if (checkCodeBtn_) {
        checkCodeBtn_->removeTarget(this);
        hadAccountBtn_->removeTarget(this);
    }
}

// Builds the four controls at their fixed frames and adds them to the view. Both button targets go
// through `bindWeak`, so a tap after the screen is gone calls nothing.
void RegisterOneStepViewController::loadInterfaceFile() {
    using namespace phone_step;
    phoneTextField_ = platform::View::make<platform::TextField>(kPhoneFrame);
    phoneTextField_->setKeyboardType(platform::KeyboardType::NumberPad);
    passwordTextField_ = platform::View::make<platform::TextField>(kPasswordFrame);
    passwordTextField_->setPlaceholder(kPasswordPlaceholder);
    passwordTextField_->setSecureTextEntry(true);
    passwordTextField_->setReturnKeyType(platform::ReturnKeyType::Next);
    checkCodeBtn_ = platform::View::make<platform::Button>(kMainButtonFrame);
    checkCodeBtn_->setTitleColor(platform::Color::white());
    hadAccountBtn_ = platform::View::make<platform::Button>(kHadAccountFrame);
    hadAccountBtn_->setTitle(std::string(kHadAccountTitle));
    hadAccountBtn_->setTitleColor(colorWithHexString(kHadAccountColour));
    hadAccountBtn_->titleLabel().setFont(platform::Font::systemFont(kHadAccountFontSize));
    // All four controls are added in every flow; `isHideHadAccountButton` hides the ones a flow
    // does not use.
    for (const auto& control : std::initializer_list<std::shared_ptr<platform::View>>{
             phoneTextField_, passwordTextField_, checkCodeBtn_, hadAccountBtn_}) {
        view()->addSubview(control);
    }
    checkCodeBtn_->addTarget(this,
                             platform::bindWeak(this, [](RegisterOneStepViewController& self,
                                                         platform::Control&) { self.beatCheckCodeEvent(); }),
                             platform::ControlEventTouchUpInside);
    hadAccountBtn_->addTarget(
        this,
        platform::bindWeak(this, [](RegisterOneStepViewController& self,
                                    platform::Control&) { self.beatHadAnAccountEvent(); }),
        platform::ControlEventTouchUpInside);
}

void RegisterOneStepViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    loadInterfaceFile();
    // The text fields and the tap keep only weak references to the screen, so they do not keep it
    // alive.
    auto self = platform::weakSelf(this).lock();
    phoneTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    passwordTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    addBackNavItem();
    AccountScreenStyle::styleField(*phoneTextField_);
    AccountScreenStyle::styleField(*passwordTextField_);
    checkCodeBtn_->setBackgroundImage(AccountScreenStyle::stretched(kMainButtonImage));

    // The tap is a gesture on the whole view that puts the keyboard away.
    // `gestureRecognizerShouldBegin` lets it start only while a field is editing.
    hideTap_ = std::make_shared<platform::TapGestureRecognizer>();
    hideTap_->addTarget(
        std::weak_ptr<const void>(self),
        platform::bindWeak(this, [](RegisterOneStepViewController& screen, platform::GestureRecognizer&) {
            screen.hideKeyboard();
        }));
    hideTap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    // The tap that puts the keyboard away still reaches the control under it.
    hideTap_->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(hideTap_);
}

void RegisterOneStepViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // A number counts as logged in only when it is present and not empty.
    const std::optional<std::string>& loggedIn = ManagerGlobeUntil::sharedManager().phoneNumber();
    const bool hasLoggedIn = loggedIn && !loggedIn->empty();
    if (typeOfView_ == RegisterFlow::kModifyPassword) {
        // The password of the account logged in, else of the last one saved.
        phoneTextField_->setEnabled(false);
        if (hasLoggedIn) {
            phoneTextField_->setText(*loggedIn);
        } else if (const SavedAccounts::List saved = SavedAccounts::read(); !saved.entries.empty()) {
            phoneTextField_->setText(SavedAccounts::accountOf(saved.entries.back()));
        }
    } else if (typeOfView_ == RegisterFlow::kModifyPhone && hasLoggedIn) {
        // Only the account logged in can have its number changed here.
        phoneTextField_->setEnabled(false);
        phoneTextField_->setText(*loggedIn);
    }
    // Falls back to an editable field whenever nothing could be filled in. For example, a password
    // change with no login and no saved account leaves the field empty, and this step unlocks it
    // again.
    if (phoneTextField_->text().empty()) {
        phoneTextField_->setEnabled(true);
    }
    // A locked number reads grey.
    phoneTextField_->setTextColor(phoneTextField_->isEnabled() ? platform::Color::black()
                                                               : colorWithHexString(kLockedNumberColour));
    // Focus goes to the number only when the user still has to type it, so a locked, filled number
    // gets no keyboard.
    if (phoneTextField_->text().empty()) {
        AccountScreenStyle::focusWhenShown(phoneTextField_);
    }
    // Runs on every appearance, because `typeOfView_` can be set after the view has loaded.
    settitleOfView();
    isHideHadAccountButton();
}

void RegisterOneStepViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    phoneTextField_->resignFirstResponder();
}

void RegisterOneStepViewController::settitleOfView() {
    if (const auto title = RegisterFlow::title(typeOfView_)) {
        setTitle(*title);
    }
}

// The login link shows only for registration, and the password field only for the phone change.
// The main button reads "next" for the phone change and "get code" otherwise. The layout then
// follows whether the password field is visible.
void RegisterOneStepViewController::isHideHadAccountButton() {
    const bool changePhone = typeOfView_ == RegisterFlow::kModifyPhone;
    hadAccountBtn_->setHidden(typeOfView_ != RegisterFlow::kRegister);
    passwordTextField_->setHidden(!changePhone);
    checkCodeBtn_->setTitle(std::string(changePhone ? kNextTitle : kGetCodeTitle));
    phoneTextField_->setPlaceholder(changePhone ? kOldPhonePlaceholder : kPhonePlaceholder);
    if (changePhone) {
        recoverSubViewFrame();
    } else {
        changeSubViewFrame();
    }
}

// Closes up the hidden password field's space. The value passed is 30 + 40 + 23 = 93 for the main
// button, then 93 + 44 + 23 = 160 for the login link.
void RegisterOneStepViewController::changeSubViewFrame() {
    AccountScreenStyle::moveTop(*checkCodeBtn_, phoneTextField_->frame().maxY() + kGap);
    AccountScreenStyle::moveTop(*hadAccountBtn_, checkCodeBtn_->frame().maxY() + kGap);
}

// The login link is hidden in the phone change, so only the main button is placed, below the
// password field.
void RegisterOneStepViewController::recoverSubViewFrame() {
    AccountScreenStyle::moveTop(*checkCodeBtn_, passwordTextField_->frame().maxY() + kGap);
}

// Shows one message and stops at the first empty field: the number first, then, in the phone
// change only, the password.
bool RegisterOneStepViewController::phoneNumberIsRight() {
    if (phoneTextField_->text().empty()) {
        HudPresenter::shared().showTextHUDWithMsg(kEmptyPhone, view().get());
        return false;
    }
    if (typeOfView_ == RegisterFlow::kModifyPhone && passwordTextField_->text().empty()) {
        HudPresenter::shared().showTextHUDWithMsg(kEmptyPassword, view().get());
        return false;
    }
    return true;
}

void RegisterOneStepViewController::beatCheckCodeEvent() {
    if (!phoneNumberIsRight()) {
        return;
    }
    // For the phone change, no code is sent here; the code step asks for it for the new number.
    if (typeOfView_ == RegisterFlow::kModifyPhone) {
        loadModifiedPhoneNumberRequest();
    } else {
        loadCheckCodeRequest();
    }
}

void RegisterOneStepViewController::loadCheckCodeRequest() {
    // Only registration asks for a new-number code. The password change and the password reset ask
    // for a registered number's code.
    const char* type = typeOfView_ == RegisterFlow::kRegister ? RegisterFlow::kCodeForNewNumber
                                                              : RegisterFlow::kCodeForPassword;
    send(OperationId::KVR2104, {{kFieldType, type}, {kFieldPhone, phoneTextField_->text()}},
         &RegisterOneStepViewController::getcheckCodeSuccess);
}

void RegisterOneStepViewController::loadModifiedPhoneNumberRequest() {
    // A login as a check of the current number and password; its token is not taken.
    send(OperationId::KVR2102,
         {{kFieldPhone, phoneTextField_->text()}, {kFieldPassword, passwordTextField_->text()}},
         &RegisterOneStepViewController::modifiedPhoneNumberRequestSuccess);
}

void RegisterOneStepViewController::send(OperationId operation, const platform::FormFields& values,
                                         void (RegisterOneStepViewController::*next)()) {
    // The keyboard goes away before the HUD covers the view.
    hideKeyboard();
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    // Every outcome takes the HUD away; a refusal then shows its "MSG", when it has one.
    ServerCall::send(this, operation, values, FailurePolicy::ShowNonEmptyRefusal,
                     [next](RegisterOneStepViewController& self, const ReplyOutcome& outcome) {
                         HudPresenter::shared().hideAllHUDFormeView(*self.view());
                         if (!outcome.accepted()) {
                             return;
                         }
                         // `handOver_` holds the pending timer as a member, and the weak bind
                         // drops the call if the screen has been destroyed within the delay.
                         self.handOver_ = platform::AppEnvironment::current().mainLoop().after(
                             kHandOverDelay,
                             platform::bindWeak(&self, [next](RegisterOneStepViewController& s) {
                                 // The hand-over is skipped if the user went back, or something
                                 // else was pushed, during the delay.
                                 if (s.isOnTop()) {
                                     (s.*next)();
                                 }
                             }));
                     });
}

// On top means this screen is its stack's top controller, and the stack is either in a window or
// being presented.
bool RegisterOneStepViewController::isOnTop() {
    auto navigation = navigationController();
    return navigation && navigation->topViewController() == shared_from_this() &&
           (navigation->view()->window() != nullptr || navigation->presentingViewController() != nullptr);
}

void RegisterOneStepViewController::getcheckCodeSuccess() {
    handOver(true);
}

void RegisterOneStepViewController::modifiedPhoneNumberRequestSuccess() {
    handOver(false);
}

// The code step gets the typed number and the same flow number. It needs both before it appears,
// because its `viewWillAppear` reads them.
void RegisterOneStepViewController::handOver(bool animated) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto step = platform::ViewController::make<RegisterTwoStepViewController>();
    step->setPhoneNum(phoneTextField_->text());
    step->setTypeOfView(typeOfView_);
    navigation->pushViewController(step, animated);
}

void RegisterOneStepViewController::beatHadAnAccountEvent() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(platform::ViewController::make<LoginViewController>(), true);
    }
}

// Only the password field's return key sends anything, and since that field shows only in the
// phone change, it sends the phone-change check after the same validation as the button. Every
// return is allowed.
std::optional<bool> RegisterOneStepViewController::shouldReturn(platform::TextField& field) {
    if (&field == passwordTextField_.get() && phoneNumberIsRight()) {
        loadModifiedPhoneNumberRequest();
    }
    return true;
}

void RegisterOneStepViewController::hideKeyboard() {
    for (const auto& field : {phoneTextField_, passwordTextField_}) {
        if (field->isEditing()) {
            field->resignFirstResponder();
        }
    }
}

// The keyboard tap starts only while a field is editing, so other taps reach the controls without
// it.
std::optional<bool> RegisterOneStepViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer&) {
    return phoneTextField_->isEditing() || passwordTextField_->isEditing();
}

void RegisterOneStepViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
