#include "src/UI/User/LoginViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "src/App/Base/ColorHex.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace {

constexpr double kMargin = 20;
constexpr double kFieldHeight = 40;
constexpr char kButtonColour[] = "316cbc";
constexpr char kBoxColour[] = "555555";
constexpr char kBoxImage[] = "login_box";
constexpr char kBoxTickedImage[] = "login_box_checked";

std::shared_ptr<platform::TextField> makeField(double y, const char* placeholder, bool secure) {
    auto field = platform::View::make<platform::TextField>(
        platform::Rect(kMargin, y, 320 - 2 * kMargin, kFieldHeight));
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setBackgroundColor(platform::Color::white());
    field->layer().borderWidth = 1;
    field->layer().borderColor = colorWithHexString("dddddd");
    field->layer().cornerRadius = 4;
    return field;
}

std::shared_ptr<platform::Button> makeBox(double x, double y, const char* title) {
    auto box = platform::View::make<platform::Button>(platform::Rect(x, y, 120, 30));
    box->setTitle(std::string(title));
    box->setTitleColor(colorWithHexString(kBoxColour));
    box->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    box->setImage(std::string_view(kBoxImage));
    box->setImage(std::string_view(kBoxTickedImage), platform::ControlStateSelected);
    box->setTitleEdgeInsets(platform::EdgeInsets{0, 6, 0, 0});
    return box;
}

}  // namespace

LoginViewController::~LoginViewController() {
    if (rememberBox_) {
        rememberBox_->removeTarget(this);
        autoLoginBox_->removeTarget(this);
        loginButton_->removeTarget(this);
    }
}

void LoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    addBackNavItem();
    accountField_ = makeField(30, kAccountPlaceholder, false);
    accountField_->setKeyboardType(platform::KeyboardType::NumberPad);
    passwordField_ = makeField(30 + kFieldHeight + 15, kPasswordPlaceholder, true);
    const double boxY = passwordField_->frame().maxY() + 12;
    rememberBox_ = makeBox(kMargin, boxY, kRememberTitle);
    autoLoginBox_ = makeBox(180, boxY, kAutoLoginTitle);
    loginButton_ =
        platform::View::make<platform::Button>(platform::Rect(kMargin, boxY + 50, 320 - 2 * kMargin, 44));
    loginButton_->setTitle(std::string(kLoginTitle));
    loginButton_->setTitleColor(platform::Color::white());
    loginButton_->setBackgroundColor(colorWithHexString(kButtonColour));
    loginButton_->layer().cornerRadius = 4;
    rememberBox_->addTarget(
        this, [this](platform::Control&) { toggleRemember(); }, platform::ControlEventTouchUpInside);
    autoLoginBox_->addTarget(
        this, [this](platform::Control&) { toggleAutoLogin(); }, platform::ControlEventTouchUpInside);
    loginButton_->addTarget(
        this, [this](platform::Control&) { requestLoginParamsIsRight(); },
        platform::ControlEventTouchUpInside);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             accountField_, passwordField_, rememberBox_, autoLoginBox_, loginButton_}) {
        this->view()->addSubview(view);
    }
}

void LoginViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
}

void LoginViewController::toggleRemember() {
    rememberBox_->setSelected(!rememberBox_->isSelected());
}

void LoginViewController::toggleAutoLogin() {
    const bool on = !autoLoginBox_->isSelected();
    autoLoginBox_->setSelected(on);
    // Logging in by itself needs the saved password.
    if (on) {
        rememberBox_->setSelected(true);
    }
    rememberBox_->setEnabled(!on);
}

void LoginViewController::requestLoginParamsIsRight() {
    if (passwordField_->text().empty()) {
        ManagerGlobeUntil::sharedManager().showTextHUDWithMsg(kEmptyPassword, view().get());
        passwordField_->becomeFirstResponder();
        return;
    }
    loadLoginRequest();
}

void LoginViewController::loadLoginRequest() {
    platform::Keyboard::current().endEditing(*view(), true);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.showHUDWithMsg(kLoggingIn, *view());
    const std::string account = accountField_->text();
    const std::string password = passwordField_->text();
    const platform::FormFields values{{kFieldPhone, account}, {kFieldPassword, password}};
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        OperationId::KVR2102, values,
        platform::bindWeak(this,
                           [account, password](LoginViewController& self, const ManagerHttpBase::Operation&,
                                               const std::optional<Value>& reply) {
                               self.loginReply(account, password, reply);
                           }),
        platform::bindWeak(this, [](LoginViewController& self, bool) {
            ManagerGlobeUntil::sharedManager().hideAllHUDFormeView(*self.view());
        }));
    if (!sent) {
        state.hideAllHUDFormeView(*view());
    }
}

void LoginViewController::loginReply(const std::string& account, const std::string& password,
                                     const std::optional<Value>& reply) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.hideAllHUDFormeView(*view());
    if (!reply || !reply->isDictionary()) {
        return;
    }
    const std::optional<std::string> token = ManagerHttpBase::isSuccessReply(reply)
                                                 ? ManagerHttpBase::keptText(*reply, kFieldToken)
                                                 : std::nullopt;
    if (!token) {
        const std::string message = ManagerHttpBase::replyText((*reply)[kReplyMsg]);
        state.showTextHUDWithMsg(message.empty() ? kFailed : message, view().get());
        return;
    }
    state.setPhoneNumber(account);
    state.setToken(*token);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(kAutoLoginKey, autoLoginBox_->isSelected());
    defaults.synchronize();
    updateSavedAccounts(account, password);
    leave_ = platform::AppEnvironment::current().mainLoop().after(
        kLeaveDelay, platform::bindWeak(this, [](LoginViewController& self) { self.loginSuccessEvent(); }));
}

void LoginViewController::updateSavedAccounts(const std::string& account, const std::string& password) {
    Value::Array accounts;
    if (const std::optional<Value> stored = SaveDataInKeychain::show(kKeychainUsername)) {
        if (const Value::Array* list = (*stored)[kKeychainUsername].asArray()) {
            accounts = *list;
        }
    }
    std::erase_if(accounts,
                  [&](const Value& entry) { return entry[kLoginAccount].stringValue() == account; });
    if (rememberBox_->isSelected()) {
        accounts.push_back(Value::dictionary({{kLoginAccount, account}, {kLoginPassword, password}}));
    }
    SaveDataInKeychain::save(kKeychainUsername,
                             Value::dictionary({{kKeychainUsername, Value(std::move(accounts))}}));
}

void LoginViewController::loginSuccessEvent() {
    if (presentingViewController()) {
        dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
}

void LoginViewController::backBtnAction(platform::Button& /*sender*/) {
    if (presentingViewController()) {
        dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
}

}  // namespace marlevo
