/*
 * Second step of the four account flows. It takes the SMS code and the password twice; in the
 * phone change it also takes the new number, and in registration it takes the agreement tick. It
 * sends one of four final operations chosen by `typeOfView_`, using `phoneNum_` from the first
 * step. The first step must set `phoneNum_` and `typeOfView_` before the view appears, since
 * `viewWillAppear` and every request read them. The countdown button can ask for the code again.
 * On an accepted final reply, the screen updates the logged-in token and number and the saved
 * accounts, then pushes the login screen after `kLoginDelay`. `CodeStepKeyboardLift` moves the
 * view while a field edits, and `hideKeyboard` moves it back.
 */
#include "src/UI/User/RegisterTwoStepViewController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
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
#include "src/UI/User/CodeCountdownButton.h"
#include "src/UI/User/CodeStepKeyboardLift.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/RegisterFlow.h"
#include "src/UI/User/SavedAccounts.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace code_step {

// The interface file's layout; the flow moves the controls below the new number.
constexpr platform::Rect kNewPhoneFrame{20, 30, 280, 40};
// The code field and its countdown button share a row at 93, 170 + 10 + 100 units wide.
constexpr platform::Rect kCodeFrame{20, 93, 170, 40};
constexpr platform::Rect kCodeButtonFrame{200, 93, 100, 40};
constexpr platform::Rect kPasswordFrame{20, 156, 280, 40};
constexpr platform::Rect kConfirmFrame{20, 219, 280, 40};
// The agreement tick and its text share the row at 282.
constexpr platform::Rect kAgreeBoxFrame{20, 282, 24, 24};
constexpr platform::Rect kAgreeTextFrame{50, 282, 250, 24};
// In non-registration flows the layout code moves this button up, since the agreement row is
// hidden there.
constexpr platform::Rect kSubmitFrame{20, 329, 280, 44};
constexpr double kSmallFontSize = 13;
constexpr char kAgreementColour[] = "666666";

// The text's length in UTF-16 units, as the password rule counts it.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Secure fields get the default keyboard, and the others get the number pad. The tag is what
// `shouldReturn` uses to tell the fields apart.
std::shared_ptr<platform::TextField> makeField(platform::Rect frame, int tag, bool secure) {
    auto field = platform::View::make<platform::TextField>(frame);
    field->setTag(tag);
    field->setSecureTextEntry(secure);
    field->setKeyboardType(secure ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
    return field;
}

}  // namespace code_step

// Each control is checked before use because the view may never have loaded, in which case no
// control, and no countdown, exists.
RegisterTwoStepViewController::~RegisterTwoStepViewController() {
    for (const auto& button : {getCheckCodeBtn(), isAngreeBtn_, registerBtn_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
    for (const auto& field :
         {phoneNumTextField_, checkCodeTextField_, passwordTextField_, rePasswordTextField_}) {
        if (field) {
            field->removeTarget(this);
        }
    }
}

// The code field gets tag 0, so `shouldReturn` only resigns it.
void RegisterTwoStepViewController::loadInterfaceFile() {
    using namespace code_step;
    // The return key moves from the number to the code and from the password to its confirmation;
    // in the code and the confirmation it ends the editing.
    phoneNumTextField_ = makeField(kNewPhoneFrame, kNewPhoneTag, false);
    phoneNumTextField_->setPlaceholder(kNewPhonePlaceholder);
    phoneNumTextField_->setReturnKeyType(platform::ReturnKeyType::Next);
    checkCodeTextField_ = makeField(kCodeFrame, 0, false);
    checkCodeTextField_->setPlaceholder(kCodePlaceholder);
    checkCodeTextField_->setReturnKeyType(platform::ReturnKeyType::Done);
    passwordTextField_ = makeField(kPasswordFrame, kPasswordTag, true);
    passwordTextField_->setReturnKeyType(platform::ReturnKeyType::Next);
    rePasswordTextField_ = makeField(kConfirmFrame, kConfirmTag, true);
    rePasswordTextField_->setReturnKeyType(platform::ReturnKeyType::Done);

    // The countdown object owns the get-code button. The view adds `countdown_->button()`, and the
    // layout moves that button.
    countdown_ = std::make_shared<CodeCountdownButton>(kCodeButtonFrame);
    isAngreeBtn_ = platform::View::make<platform::Button>(kAgreeBoxFrame);
    angreeContentLabel_ = platform::View::make<platform::Label>(kAgreeTextFrame);
    angreeContentLabel_->setText(kAgreementText);
    angreeContentLabel_->setFont(platform::Font::systemFont(kSmallFontSize));
    angreeContentLabel_->setTextColor(colorWithHexString(kAgreementColour));
    registerBtn_ = platform::View::make<platform::Button>(kSubmitFrame);
    registerBtn_->setTitleColor(platform::Color::white());

    for (const auto& control : std::initializer_list<std::shared_ptr<platform::View>>{
             phoneNumTextField_, checkCodeTextField_, countdown_->button(), passwordTextField_,
             rePasswordTextField_, isAngreeBtn_, angreeContentLabel_, registerBtn_}) {
        view()->addSubview(control);
    }
    // Makes a weak tap handler for a member action, so a tap after the screen is destroyed does
    // nothing.
    auto on = [this](void (RegisterTwoStepViewController::*action)()) {
        return platform::bindWeak(
            this, [action](RegisterTwoStepViewController& self, platform::Control&) { (self.*action)(); });
    };
    countdown_->button()->addTarget(this, on(&RegisterTwoStepViewController::beatGetCheckCodeEvent),
                                    platform::ControlEventTouchUpInside);
    isAngreeBtn_->addTarget(this, on(&RegisterTwoStepViewController::isAngreementEvent),
                            platform::ControlEventTouchUpInside);
    registerBtn_->addTarget(this, on(&RegisterTwoStepViewController::beatRegisterEvent),
                            platform::ControlEventTouchUpInside);
}

void RegisterTwoStepViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    loadInterfaceFile();
    registerBtn_->setBackgroundImage(AccountScreenStyle::stretched(kBlueButtonImage));
    auto self = platform::weakSelf(this).lock();
    using Field = CodeStepKeyboardLift::Field;
    // Each field gets the shared style, this screen as its delegate, and a begin-editing handler.
    // The handler passes the field's role and whether this is the phone change, so the lift knows
    // how far to move the view.
    const std::pair<std::shared_ptr<platform::TextField>, Field> fields[] = {
        {checkCodeTextField_, Field::Code},
        {rePasswordTextField_, Field::Confirmation},
        {passwordTextField_, Field::Password},
        {phoneNumTextField_, Field::NewNumber}};
    for (const auto& [field, role] : fields) {
        AccountScreenStyle::styleField(*field);
        field->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
        // A field that begins editing moves the view as far as the flow asks.
        field->addTarget(
            this,
            platform::bindWeak(this,
                               [fieldRole = role](RegisterTwoStepViewController& s, platform::Control&) {
                                   CodeStepKeyboardLift::fieldBegan(
                                       *s.view(), fieldRole, s.typeOfView_ == RegisterFlow::kModifyPhone);
                               }),
            platform::ControlEventEditingDidBegin);
    }
    // The tick image is laid on the agreement button only once, even if the view loads again.
    if (!agreeBtnImageView_) {
        agreeBtnImageView_ = AccountScreenStyle::layTick(*isAngreeBtn_);
    }
    addBackNavItem();

    hideTap_ = std::make_shared<platform::TapGestureRecognizer>();
    hideTap_->addTarget(std::weak_ptr<const void>(self),
                        platform::bindWeak(this, [](RegisterTwoStepViewController& s,
                                                    platform::GestureRecognizer&) { s.hideKeyboard(); }));
    hideTap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    // The tap that puts the keyboard away still reaches the control under it.
    hideTap_->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(hideTap_);
}

void RegisterTwoStepViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // In the phone change, the first step only checked the login, so no code has been sent yet and
    // the button is offered. The other flows had their code requested by the first step, so the
    // count starts at once.
    if (typeOfView_ == RegisterFlow::kModifyPhone) {
        if (phoneNumTextField_->text().empty()) {
            AccountScreenStyle::focusWhenShown(phoneNumTextField_);
        }
        countdown_->setOffered(true);
    } else {
        // The count holds the screen until it ends, even once the screen has left.
        countdown_->start(platform::sharedSelf(this));
    }
    settitleOfView();
    isHideHadAccountButton();
}

void RegisterTwoStepViewController::settitleOfView() {
    if (const auto title = RegisterFlow::title(typeOfView_)) {
        setTitle(*title);
    }
}

// The agreement row shows only for registration and the new-number field only for the phone
// change. The submit button reads "register" only for registration. Each flow gets its own pair of
// password placeholders, and unknown flows keep whatever they had.
void RegisterTwoStepViewController::isHideHadAccountButton() {
    const bool registering = typeOfView_ == RegisterFlow::kRegister;
    const bool changePhone = typeOfView_ == RegisterFlow::kModifyPhone;
    isAngreeBtn_->setHidden(!registering);
    angreeContentLabel_->setHidden(!registering);
    phoneNumTextField_->setHidden(!changePhone);
    registerBtn_->setTitle(std::string(registering ? kRegisterTitle : kConfirmTitle));
    switch (typeOfView_) {
        case RegisterFlow::kRegister:
            passwordTextField_->setPlaceholder(kPasswordPlaceholderRegister);
            rePasswordTextField_->setPlaceholder(kConfirmPlaceholder);
            break;
        case RegisterFlow::kModifyPassword:
            passwordTextField_->setPlaceholder(kNewPasswordPlaceholder);
            rePasswordTextField_->setPlaceholder(kConfirmNewPlaceholder);
            break;
        case RegisterFlow::kFindPassword:
            passwordTextField_->setPlaceholder(kNewPasswordPlaceholder);
            rePasswordTextField_->setPlaceholder(kConfirmPlaceholder);
            break;
        case RegisterFlow::kModifyPhone:
            passwordTextField_->setPlaceholder(kPasswordPlaceholderPhone);
            rePasswordTextField_->setPlaceholder(kConfirmPlaceholder);
            break;
        default:
            break;
    }
    if (changePhone) {
        recoverSubViewFrame();
    } else {
        changeSubViewFrame();
    }
}

// With the frames above, the values passed are 30 for the code row, 30 + 40 + 23 = 93 for the
// password and 93 + 40 + 23 = 156 for the confirmation. In registration the agreement row gets 219
// and the submit button 219 + 24 + 23 = 266; otherwise the submit button gets 156 + 40 + 23 = 219.
void RegisterTwoStepViewController::changeSubViewFrame() {
    // The hidden new number's room closes up.
    const double top = phoneNumTextField_->frame().minY();
    AccountScreenStyle::moveTop(*checkCodeTextField_, top);
    AccountScreenStyle::moveTop(*countdown_->button(), top);
    AccountScreenStyle::moveTop(*passwordTextField_, checkCodeTextField_->frame().maxY() + kGap);
    AccountScreenStyle::moveTop(*rePasswordTextField_, passwordTextField_->frame().maxY() + kGap);
    if (typeOfView_ == RegisterFlow::kRegister) {
        AccountScreenStyle::moveTop(*isAngreeBtn_, rePasswordTextField_->frame().maxY() + kGap);
        AccountScreenStyle::moveTop(*angreeContentLabel_, rePasswordTextField_->frame().maxY() + kGap);
        AccountScreenStyle::moveTop(*registerBtn_, isAngreeBtn_->frame().maxY() + kGap);
    } else {
        AccountScreenStyle::moveTop(*registerBtn_, rePasswordTextField_->frame().maxY() + kGap);
    }
}

// For the phone change the code row stays below the new number at 30 + 40 + 23 = 93. The password
// gets 156 and the confirmation 219. The submit button gets 219 + 40 + 23 = 282, because the
// agreement row is hidden.
void RegisterTwoStepViewController::recoverSubViewFrame() {
    const double codeTop = phoneNumTextField_->frame().maxY() + kGap;
    AccountScreenStyle::moveTop(*checkCodeTextField_, codeTop);
    AccountScreenStyle::moveTop(*countdown_->button(), codeTop);
    AccountScreenStyle::moveTop(*passwordTextField_, checkCodeTextField_->frame().maxY() + kGap);
    AccountScreenStyle::moveTop(*rePasswordTextField_, passwordTextField_->frame().maxY() + kGap);
    AccountScreenStyle::moveTop(*registerBtn_, rePasswordTextField_->frame().maxY() + kGap);
}

// Gives null when `countdown_` does not exist, which the destructor relies on.
std::shared_ptr<platform::Button> RegisterTwoStepViewController::getCheckCodeBtn() const {
    return countdown_ ? countdown_->button() : nullptr;
}

bool RegisterTwoStepViewController::isCounting() const {
    return countdown_ && countdown_->isCounting();
}

// Only the phone change needs a typed number here; the other flows send `phoneNum_` from the first
// step.
bool RegisterTwoStepViewController::isRightBeforeRequestCheckCode() {
    if (typeOfView_ == RegisterFlow::kModifyPhone && phoneNumTextField_->text().empty()) {
        HudPresenter::shared().showTextHUDWithMsg(kEmptyPhone, view().get());
        phoneNumTextField_->becomeFirstResponder();
        return false;
    }
    return true;
}

// `restart` runs before the check. The count itself starts only when the server accepts the code
// request.
void RegisterTwoStepViewController::beatGetCheckCodeEvent() {
    hideKeyboard();
    countdown_->restart();
    if (isRightBeforeRequestCheckCode()) {
        loadCheckCodeRequest();
    }
}

void RegisterTwoStepViewController::loadCheckCodeRequest() {
    // Registration and the phone change both send the code to a number not yet on an account, so
    // they ask for the new-number "TYPE". The two password flows ask for a registered number's
    // code.
    const bool forRegistration =
        typeOfView_ == RegisterFlow::kRegister || typeOfView_ == RegisterFlow::kModifyPhone;
    const std::string phone =
        typeOfView_ == RegisterFlow::kModifyPhone ? phoneNumTextField_->text() : phoneNum_;
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    // Every outcome takes the HUD away; a refusal then shows its "MSG", when it has one.
    ServerCall::send(
        this, OperationId::KVR2104,
        {{kFieldType, forRegistration ? RegisterFlow::kCodeForNewNumber : RegisterFlow::kCodeForPassword},
         {kFieldPhone, phone}},
        FailurePolicy::ShowNonEmptyRefusal,
        [](RegisterTwoStepViewController& self, const ReplyOutcome& outcome) {
            HudPresenter::shared().hideAllHUDFormeView(*self.view());
            // A refused request leaves the count as `restart` left it.
            if (outcome.accepted()) {
                self.countdown_->start(platform::sharedSelf(&self));
            }
        });
}

void RegisterTwoStepViewController::isAngreementEvent() {
    // The stored selection is what `requestParamsIsRight` checks, and the tick image only mirrors
    // it.
    isAngreeBtn_->setSelected(!isAngreeBtn_->isSelected());
    changeRegisterButtonStatusWithIsAngree(isAngreeBtn_->isSelected());
}

void RegisterTwoStepViewController::changeRegisterButtonStatusWithIsAngree(bool agreed) {
    AccountScreenStyle::showTick(*agreeBtnImageView_, agreed);
}

// The checks run in order and only the first failure's message shows. An empty code reads as a
// wrong code in the phone change. Length is checked in UTF-16 units against `kShortestPassword`
// before equality, so two short passwords that differ report "too short". The agreement counts
// only in registration.
bool RegisterTwoStepViewController::requestParamsIsRight() {
    using code_step::utf16Length;
    const std::string& code = checkCodeTextField_->text();
    const std::string& password = passwordTextField_->text();
    const std::string& confirmation = rePasswordTextField_->text();
    const char* problem = nullptr;
    if (typeOfView_ == RegisterFlow::kModifyPhone && phoneNumTextField_->text().empty()) {
        problem = kEmptyPhone;
    } else if (code.empty()) {
        problem = typeOfView_ == RegisterFlow::kModifyPhone ? kWrongCode : kEmptyCode;
    } else if (password.empty()) {
        problem = kEmptyPassword;
    } else if (confirmation.empty()) {
        problem = kEmptyConfirm;
    } else if (utf16Length(password) < kShortestPassword || utf16Length(confirmation) < kShortestPassword) {
        problem = kShortPassword;
    } else if (password != confirmation) {
        problem = kPasswordsDiffer;
    } else if (typeOfView_ == RegisterFlow::kRegister && !isAngreeBtn_->isSelected()) {
        problem = kAgreementMissing;
    }
    if (problem != nullptr) {
        HudPresenter::shared().showTextHUDWithMsg(problem, view().get());
        return false;
    }
    return true;
}

void RegisterTwoStepViewController::beatRegisterEvent() {
    hideKeyboard();
    loadRquestEvent();
}

void RegisterTwoStepViewController::loadRquestEvent() {
    if (requestParamsIsRight()) {
        loadFinalRequest();
    }
}

// Gives an empty string when no saved account holds `phoneNum_`.
std::string RegisterTwoStepViewController::getOldpasswordFromKeychain() const {
    return SavedAccounts::passwordFor(SavedAccounts::read(), phoneNum_).value_or("");
}

void RegisterTwoStepViewController::loadFinalRequest() {
    hideKeyboard();
    // Registration keeps KVR2101, and each other flow replaces it below.
    OperationId operation = OperationId::KVR2101;
    platform::FormFields values;
    const std::string& code = checkCodeTextField_->text();
    switch (typeOfView_) {
        case RegisterFlow::kRegister:
            values = {
                {kFieldPhone, phoneNum_}, {kFieldCode, code}, {kFieldPassword, passwordTextField_->text()}};
            break;
        case RegisterFlow::kModifyPassword:
            operation = OperationId::KVR2105;
            values = {{kFieldPhone, phoneNum_},
                      {kFieldOldPwd, getOldpasswordFromKeychain()},
                      {kFieldNewPwd, rePasswordTextField_->text()},
                      {kFieldCode, code}};
            break;
        case RegisterFlow::kFindPassword:
            operation = OperationId::KVR2103;
            values = {
                {kFieldPhone, phoneNum_}, {kFieldNewPwd, passwordTextField_->text()}, {kFieldCode, code}};
            break;
        case RegisterFlow::kModifyPhone: {
            operation = OperationId::KVR2109;
            values = {{kFieldNewPhone, phoneNumTextField_->text()},
                      {kFieldNewPwd, passwordTextField_->text()},
                      {kFieldCode, code}};
            // Not logged in: the old number is left out.
            if (const auto& loggedIn = ManagerGlobeUntil::sharedManager().phoneNumber()) {
                values[kFieldOldPhone] = *loggedIn;
            }
            break;
        }
        default:
            // An unknown flow sends nothing and shows no HUD.
            return;
    }
    HudPresenter::shared().showHUDWithMsg(kLoading, *view());
    // The success handler gets its own copy of `values`, so `finalReply` can read what was sent.
    // The completion handler hides the HUD for every outcome.
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        operation, values,
        platform::bindWeak(this,
                           [values](RegisterTwoStepViewController& self, const ManagerHttpBase::Operation&,
                                    const std::optional<Value>& reply) { self.finalReply(values, reply); }),
        platform::bindWeak(this, [](RegisterTwoStepViewController& self, bool) {
            HudPresenter::shared().hideAllHUDFormeView(*self.view());
        }));
    // If the request could not be made, no handler will hide the HUD, so it is hidden here.
    if (!sent) {
        HudPresenter::shared().hideAllHUDFormeView(*view());
    }
}

void RegisterTwoStepViewController::finalReply(const platform::FormFields& sent,
                                               const std::optional<Value>& reply) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    HudPresenter::shared().hideAllHUDFormeView(*view());
    if (!reply || !reply->isDictionary()) {
        return;
    }
    // The reply's "MSG" shows even on success, when it is not empty.
    const std::string message = ManagerHttpBase::replyText((*reply)[kReplyMsg]);
    if (!message.empty()) {
        HudPresenter::shared().showTextHUDWithMsg(message, view().get());
    }
    if (!ManagerHttpBase::isSuccessReply(reply)) {
        return;
    }
    // Gives the sent value for a key, or an empty string when the key was not sent.
    auto field = [&](const char* key) {
        const auto found = sent.find(key);
        return found != sent.end() ? found->second : std::string();
    };
    if (typeOfView_ == RegisterFlow::kRegister || typeOfView_ == RegisterFlow::kModifyPhone) {
        // A reply without a token logs nobody in and leaves the one logged in as it was.
        if (const auto token = ManagerHttpBase::keptText(*reply, kFieldToken)) {
            // The number stored with the token is the one just registered, or the new number in
            // the phone change.
            state.setToken(*token);
            state.setPhoneNumber(
                field(typeOfView_ == RegisterFlow::kRegister ? kFieldPhone : kFieldNewPhone));
        }
    }
    // A saved account follows what changed, so that the next login with it works.
    SavedAccounts::List saved = SavedAccounts::read();
    bool changed = false;
    if (typeOfView_ == RegisterFlow::kModifyPassword || typeOfView_ == RegisterFlow::kFindPassword) {
        // For the two password flows, the entry keeps its number and takes the new password.
        changed = SavedAccounts::replace(saved, field(kFieldPhone), field(kFieldPhone), field(kFieldNewPwd));
    } else if (typeOfView_ == RegisterFlow::kModifyPhone && sent.contains(kFieldOldPhone)) {
        changed =
            SavedAccounts::replace(saved, field(kFieldOldPhone), field(kFieldNewPhone), field(kFieldNewPwd));
    }
    // The saved list is written back only when `replace` reports a change.
    if (changed) {
        SavedAccounts::write(saved);
    }
    // The login screen is pushed after the delay, only if this screen is still alive and on top,
    // the same check the first step makes.
    showLogin_ = platform::AppEnvironment::current().mainLoop().after(
        kLoginDelay, platform::bindWeak(this, [](RegisterTwoStepViewController& self) {
            if (self.isOnTop()) {
                self.requestSuccessShowVC();
            }
        }));
}

bool RegisterTwoStepViewController::isOnTop() {
    auto navigation = navigationController();
    return navigation && navigation->topViewController() == shared_from_this() &&
           (navigation->view()->window() != nullptr || navigation->presentingViewController() != nullptr);
}

void RegisterTwoStepViewController::requestSuccessShowVC() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(platform::ViewController::make<LoginViewController>(), true);
    }
}

void RegisterTwoStepViewController::recoverSuperFrame() {
    CodeStepKeyboardLift::rest(*view());
}

// The view is lowered back before the fields resign, so it does not stay lifted.
void RegisterTwoStepViewController::hideKeyboard() {
    recoverSuperFrame();
    for (const auto& field :
         {phoneNumTextField_, checkCodeTextField_, passwordTextField_, rePasswordTextField_}) {
        if (field->isEditing()) {
            field->resignFirstResponder();
        }
    }
}

std::optional<bool> RegisterTwoStepViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer&) {
    return phoneNumTextField_->isEditing() || checkCodeTextField_->isEditing() ||
           passwordTextField_->isEditing() || rePasswordTextField_->isEditing();
}

// Return moves from the new number to the code and from the password to the confirmation. In the
// confirmation it submits if the fields pass; `loadRquestEvent` then checks them once more. Every
// return is allowed, and the view is put back at rest each time.
std::optional<bool> RegisterTwoStepViewController::shouldReturn(platform::TextField& field) {
    field.resignFirstResponder();
    if (field.tag() == kNewPhoneTag) {
        checkCodeTextField_->becomeFirstResponder();
    } else if (field.tag() == kPasswordTag) {
        rePasswordTextField_->becomeFirstResponder();
    } else if (field.tag() == kConfirmTag && requestParamsIsRight()) {
        loadRquestEvent();
    }
    recoverSuperFrame();
    return true;
}

void RegisterTwoStepViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
