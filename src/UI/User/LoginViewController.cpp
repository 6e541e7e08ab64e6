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
#include "src/App/Base/ColorHex.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/User/AccountScreenStyle.h"
#include "src/UI/User/AutoSpreadTableView.h"
#include "src/UI/User/RegisterFlow.h"
#include "src/UI/User/RegisterOneStepViewController.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace login_screen {

// The interface file's layout, in the screen's 320 points.
constexpr platform::Rect kAccountFrame{20, 30, 280, 40};
constexpr platform::Rect kPasswordFrame{20, 85, 280, 40};
constexpr platform::Rect kSaveBoxFrame{20, 140, 24, 24};
constexpr platform::Rect kSaveCaptionFrame{46, 137, 80, 30};
constexpr platform::Rect kAutoBoxFrame{128, 140, 24, 24};
constexpr platform::Rect kAutoCaptionFrame{154, 137, 80, 30};
constexpr platform::Rect kForgetFrame{236, 137, 64, 30};
constexpr platform::Rect kLoginFrame{20, 190, 280, 44};
constexpr double kCaptionFontSize = 14;
constexpr char kCaptionColour[] = "555555";
constexpr char kForgetColour[] = "316cbc";
// The "注册" item of the navigation bar.
constexpr platform::Rect kRegisterItemFrame{0, 0, 50, 44};
constexpr platform::Rect kRegisterLineFrame{0, 0, 3, 44};
constexpr double kRegisterFontSize = 15;
constexpr char kRegisterColour[] = "555555";  // dark grey

// The text a change of the field makes: the range (in characters) replaced.
std::string changedText(const std::string& text, platform::TextRange range, const std::string& replacement) {
    auto byteOf = [&](std::size_t characters) {
        std::size_t at = 0;
        for (std::size_t seen = 0; at < text.size() && seen < characters; ++seen) {
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
                ++at;
            }
        }
        return at;
    };
    const std::size_t start = byteOf(range.location);
    const std::size_t end = byteOf(range.location + range.length);
    return text.substr(0, start) + replacement + text.substr(end);
}

std::shared_ptr<platform::Button> makeCaption(platform::Rect frame, const char* title, const char* colour) {
    auto caption = platform::View::make<platform::Button>(frame);
    caption->setTitle(std::string(title));
    caption->setTitleColor(colorWithHexString(colour));
    caption->titleLabel().setFont(platform::Font::systemFont(kCaptionFontSize));
    caption->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    return caption;
}

}  // namespace login_screen

LoginViewController::~LoginViewController() {
    for (const auto& button :
         {saveAccountBtn_, autoLoginBtn_, saveCaptionBtn_, autoCaptionBtn_, fogetPasswordBtn_, loginBtn_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
    if (loginAccountTextField_) {
        loginAccountTextField_->removeTarget(this);
        loginPasswordTextField_->removeTarget(this);
    }
}

void LoginViewController::loadInterfaceFile() {
    using namespace login_screen;
    loginAccountTextField_ = platform::View::make<platform::TextField>(kAccountFrame);
    loginAccountTextField_->setPlaceholder(kAccountPlaceholder);
    loginAccountTextField_->setKeyboardType(platform::KeyboardType::NumberPad);
    loginPasswordTextField_ = platform::View::make<platform::TextField>(kPasswordFrame);
    loginPasswordTextField_->setPlaceholder(kPasswordPlaceholder);
    loginPasswordTextField_->setSecureTextEntry(true);
    loginPasswordTextField_->setReturnKeyType(platform::ReturnKeyType::Go);
    loginPasswordTextField_->setTag(kPasswordFieldTag);

    saveAccountBtn_ = platform::View::make<platform::Button>(kSaveBoxFrame);
    autoLoginBtn_ = platform::View::make<platform::Button>(kAutoBoxFrame);
    // The boxes' captions take taps for them.
    saveCaptionBtn_ = makeCaption(kSaveCaptionFrame, kSaveAccountTitle, kCaptionColour);
    autoCaptionBtn_ = makeCaption(kAutoCaptionFrame, kAutoLoginTitle, kCaptionColour);
    fogetPasswordBtn_ = makeCaption(kForgetFrame, kForgetPasswordTitle, kForgetColour);

    loginBtn_ = platform::View::make<platform::Button>(kLoginFrame);
    loginBtn_->setTitle(std::string(kLoginTitle));
    loginBtn_->setTitleColor(platform::Color::white());

    for (const auto& control : std::initializer_list<std::shared_ptr<platform::View>>{
             loginAccountTextField_, loginPasswordTextField_, saveAccountBtn_, saveCaptionBtn_, autoLoginBtn_,
             autoCaptionBtn_, fogetPasswordBtn_, loginBtn_}) {
        view()->addSubview(control);
    }

    auto on = [this](void (LoginViewController::*action)()) {
        return platform::bindWeak(
            this, [action](LoginViewController& self, platform::Control&) { (self.*action)(); });
    };
    saveAccountBtn_->addTarget(this, on(&LoginViewController::isSaveAccountEvent),
                               platform::ControlEventTouchUpInside);
    autoLoginBtn_->addTarget(this, on(&LoginViewController::autoLoginEvent),
                             platform::ControlEventTouchUpInside);
    saveCaptionBtn_->addTarget(
        this,
        platform::bindWeak(
            this, [](LoginViewController& self, platform::Control&) { self.saveAccountBtn_->tap(); }),
        platform::ControlEventTouchUpInside);
    autoCaptionBtn_->addTarget(
        this,
        platform::bindWeak(this,
                           [](LoginViewController& self, platform::Control&) { self.autoLoginBtn_->tap(); }),
        platform::ControlEventTouchUpInside);
    fogetPasswordBtn_->addTarget(this, on(&LoginViewController::isFogotPasswordEvent),
                                 platform::ControlEventTouchUpInside);
    loginBtn_->addTarget(this, on(&LoginViewController::loginEvent), platform::ControlEventTouchUpInside);
}

void LoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    loadInterfaceFile();
    setTitle(kTitle);
    switchSwipeBackOff();

    AccountScreenStyle::styleField(*loginAccountTextField_);
    AccountScreenStyle::styleField(*loginPasswordTextField_);
    loginBtn_->setBackgroundImage(AccountScreenStyle::stretched(kLoginButtonImage));
    if (!saveBtnImageView_) {
        saveBtnImageView_ = AccountScreenStyle::layImage(*saveAccountBtn_, kBoxImage);
    }
    if (!autoBtnImageView_) {
        autoBtnImageView_ = AccountScreenStyle::layImage(*autoLoginBtn_, kBoxImage);
    }
    addRegisterItem();
    addBackNavItem();

    auto self = platform::weakSelf(this).lock();
    loginAccountTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    loginPasswordTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
    accountInfo_ = SavedAccounts::List{};
    autoTableView();
    loginAccountTextField_->addTarget(
        this,
        platform::bindWeak(this,
                           [](LoginViewController& screen, platform::Control& field) {
                               screen.autoTableView()->textFieldValueChanged(
                                   static_cast<platform::TextField&>(field));
                           }),
        platform::ControlEventEditingChanged);
    loginPasswordTextField_->addTarget(
        this,
        platform::bindWeak(this, [](LoginViewController& screen,
                                    platform::Control&) { screen.loginPasswordTextFieldEvent(); }),
        platform::ControlEventEditingDidBegin);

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
    button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
    auto line = platform::View::make<platform::ImageView>(kRegisterLineFrame);
    line->setImage(platform::Picture::named(kRegisterLineImage));
    button->addSubview(line);
    button->addTarget(this,
                      platform::bindWeak(
                          this, [](LoginViewController& self, platform::Control&) { self.zhuCeBtnAction(); }),
                      platform::ControlEventTouchUpInside);
    platform::BarButtonItem item;
    item.customView = button;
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
    TabBarHost::hideFilterView(true, true);
}

void LoginViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    accountInfo_ = getOldDataArrayfromKeychain();
    if (!accountInfo_.entries.empty()) {
        oldLoginAccount_ = SavedAccounts::accountOf(accountInfo_.entries.back());
        loginAccountTextField_->setText(oldLoginAccount_);
    }
    autoTableView();
    const std::string& account = loginAccountTextField_->text();
    if (!accountInfo_.entries.empty() && (account.empty() || findObject(account))) {
        setSelectedBackgroundImageOfSaveButton(true, 0);
        loginPasswordTextField_->becomeFirstResponder();
    } else {
        setSelectedBackgroundImageOfSaveButton(false, 0);
        loginAccountTextField_->becomeFirstResponder();
    }
}

const std::shared_ptr<AutoSpreadTableView>& LoginViewController::autoTableView() {
    if (!autoTableView_) {
        autoTableView_ = AutoSpreadTableView::initWithTextField(loginAccountTextField_, *this, {});
        autoTableView_->setDataDelegate(std::weak_ptr<AutoSpreadTableViewDelegate>(platform::weakSelf(this)));
    }
    autoTableView_->setDataSourceOfTableArr(allKeysOfAccount());
    return autoTableView_;
}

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

void LoginViewController::setSelectedBackgroundImageOfSaveButton(bool ticked, long typeOfLogin) {
    if (typeOfLogin == 0) {
        saveAccountBtn_->setSelected(ticked);
        saveBtnImageView_->setImage(platform::Picture::named(ticked ? kBoxTickedImage : kBoxImage));
    } else if (typeOfLogin == 1) {
        autoLoginBtn_->setSelected(ticked);
        if (ticked) {
            saveBtnImageView_->setImage(platform::Picture::named(kBoxTickedImage));
            autoBtnImageView_->setImage(platform::Picture::named(kBoxTickedImage));
        } else {
            autoBtnImageView_->setImage(platform::Picture::named(kBoxImage));
        }
    }
}

void LoginViewController::isSaveAccountEvent() {
    setSelectedBackgroundImageOfSaveButton(!saveAccountBtn_->isSelected(), 0);
}

void LoginViewController::autoLoginEvent() {
    const bool on = !autoLoginBtn_->isSelected();
    autoLoginBtn_->setSelected(on);
    // Logging in by itself at launch needs the saved password.
    if (on) {
        saveAccountBtn_->setEnabled(false);
        saveCaptionBtn_->setEnabled(false);
        if (!saveAccountBtn_->isSelected()) {
            saveAccountBtn_->setSelected(true);
        }
    } else {
        saveAccountBtn_->setEnabled(true);
        saveCaptionBtn_->setEnabled(true);
    }
    setSelectedBackgroundImageOfSaveButton(on, 1);
}

std::optional<bool> LoginViewController::shouldChangeCharactersInRange(platform::TextField& field,
                                                                       platform::TextRange range,
                                                                       const std::string& replacement) {
    if (&field == loginAccountTextField_.get()) {
        const std::string text = login_screen::changedText(field.text(), range, replacement);
        if (lookUpString(text)) {
            setSelectedBackgroundImageOfSaveButton(autoLoginBtn_->isSelected(), 0);
        } else {
            setSelectedBackgroundImageOfSaveButton(true, 0);
        }
    } else if (&field == loginPasswordTextField_.get() && autoTableView_) {
        autoTableView_->hideOptionsView();
    }
    return true;
}

std::optional<bool> LoginViewController::shouldReturn(platform::TextField& field) {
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
    return editing && (!autoTableView_ || autoTableView_->isHidden());
}

void LoginViewController::loginPasswordTextFieldEvent() {
    if (autoTableView_) {
        autoTableView_->hideOptionsView();
    }
}

void LoginViewController::removeObject(const std::string& account) {
    if (findObject(account)) {
        deleteObject(account);
    }
    autoTableView()->dropSuggestion(account);
    UpdataKeyChainData();
}

void LoginViewController::remindIsSaveOfpreviouslyAfterSelectedAccount(long row) {
    const std::vector<std::string>& suggestions = autoTableView_->suggestionOptions();
    if (row >= 0 && static_cast<std::size_t>(row) < suggestions.size()) {
        const std::string account = suggestions[static_cast<std::size_t>(row)];
        if (account != oldLoginAccount_ && findObject(account)) {
            const Value entry =
                *std::find_if(accountInfo_.entries.begin(), accountInfo_.entries.end(),
                              [&](const Value& saved) { return SavedAccounts::accountOf(saved) == account; });
            deleteObject(account);
            accountInfo_.entries.push_back(entry);
            autoTableView();
            UpdataKeyChainData();
        }
    }
    setSelectedBackgroundImageOfSaveButton(true, 0);
}

bool LoginViewController::loggedInElsePresent(platform::ViewController& screen) {
    if (ManagerGlobeUntil::sharedManager().token()) {
        return true;
    }
    auto login = platform::ViewController::make<LoginViewController>();
    screen.presentViewController(platform::NavigationController::withRoot(login), true);
    return false;
}

void LoginViewController::loginEvent() {
    if (requestLoginParamsIsRight()) {
        loadLoginRequest();
    }
}

bool LoginViewController::requestLoginParamsIsRight() {
    if (loginPasswordTextField_->text().empty()) {
        ManagerGlobeUntil::sharedManager().showTextHUDWithMsg(kEmptyPassword, view().get());
        loginPasswordTextField_->becomeFirstResponder();
        return false;
    }
    return true;
}

void LoginViewController::loadLoginRequest() {
    platform::Keyboard::current().endEditing(*view(), true);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.showHUDWithMsg(kLoggingIn, *view());
    // What was sent is what the reply is about, whatever the fields hold by then.
    const std::string account = loginAccountTextField_->text();
    const std::string password = loginPasswordTextField_->text();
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
    // A success without a token logs nobody in.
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
    defaults.setBool(kAutoLoginKey, autoLoginBtn_->isSelected());
    defaults.synchronize();
    if (saveAccountBtn_->isSelected()) {
        addAccount(account, password);
    } else if (findObject(account)) {
        deleteObject(account);
    }
    autoTableView();
    UpdataKeyChainData();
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
    if (std::find(stack.begin(), stack.end(), shared_from_this()) == stack.end()) {
        return false;
    }
    return presentingViewController() != nullptr || navigation->view()->window() != nullptr;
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
        return;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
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

SavedAccounts::List LoginViewController::getOldDataArrayfromKeychain() const {
    return SavedAccounts::read();
}

void LoginViewController::UpdataKeyChainData() {
    SavedAccounts::write(accountInfo_);
}

bool LoginViewController::findObject(const std::string& account) const {
    return std::any_of(accountInfo_.entries.begin(), accountInfo_.entries.end(),
                       [&](const Value& saved) { return SavedAccounts::accountOf(saved) == account; });
}

void LoginViewController::deleteObject(const std::string& account) {
    std::erase_if(accountInfo_.entries,
                  [&](const Value& saved) { return SavedAccounts::accountOf(saved) == account; });
}

void LoginViewController::addAccount(const std::string& account, const std::string& password) {
    deleteObject(account);
    accountInfo_.entries.push_back(SavedAccounts::entry(account, password));
}

std::vector<std::string> LoginViewController::allKeysOfAccount() const {
    std::vector<std::string> accounts;
    for (const Value& saved : accountInfo_.entries) {
        accounts.push_back(SavedAccounts::accountOf(saved));
    }
    return accounts;
}

bool LoginViewController::lookUpString(const std::string& text) const {
    return !text.empty() && !findObject(text);
}

}  // namespace marlevo
