/*
 * Drives the launch splash through its phases: viewDidLoad lays out the launch image and spinner
 * for the screen size, and the first viewDidAppear calls registerApp. A successful registration
 * reply stores the signature, and after kRegisterIsOkDelay registerIsOk either sends the launch
 * login or calls finish. A failed or refused reply shows a retry alert whose button registers
 * again. The network callbacks and the delayed call hold a shared pointer to the screen, and
 * phase_ guards each step so only one registration or login is in flight and finish posts only
 * once.
 */
#include "src/App/RegisterViewController.h"

#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Picture.h"
#include "src/App/AppDelegate.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/HudPresenter.h"

namespace marlevo {

using namespace protocol;
using platform::Value;

namespace {

constexpr double kScreenWidth = 320;
constexpr double kTallImageHeight = 568;
constexpr double kImageHeight = 480;
constexpr double kTallSpinnerY = 488;
constexpr double kSpinnerY = 400;
constexpr double kTallPixelWidth = 640;
constexpr double kTallPixelHeight = 1136;
// Before OS 7 the view starts below the status bar, so the image goes up by its height.
constexpr double kOldStatusBarOffset = -20;
constexpr int kFlatNavigationBarsMajorVersion = 7;

}  // namespace

bool RegisterViewController::isTallScreen() {
    const platform::DeviceInfo& device = platform::AppEnvironment::current().device();
    // Width and height in points are multiplied by the scale: a 320 x 568 screen at scale 2 gives
    // 640 x 1136 and is tall, while 320 x 480 at scale 2 is not.
    return device.screenWidth * device.screenScale == kTallPixelWidth &&
           device.screenHeight * device.screenScale == kTallPixelHeight;
}

void RegisterViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const bool tall = isTallScreen();
    const int major = platform::AppEnvironment::current().device().systemMajorVersion();
    // On systems before major version 7 the image moves up by 20 points.
    const double y = major < kFlatNavigationBarsMajorVersion ? kOldStatusBarOffset : 0;

    launchImageView_ = platform::View::make<platform::ImageView>(
        platform::Rect(0, y, kScreenWidth, tall ? kTallImageHeight : kImageHeight));
    launchImageView_->setImage(platform::Picture::named(tall ? kTallDefaultImage : kDefaultImage));
    view()->addSubview(launchImageView_);

    activity_ = platform::View::make<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::White);
    activity_->setHidesWhenStopped(true);
    // Centred horizontally, 488 points down on a tall screen and 400 otherwise, inside the 568- or
    // 480-point image.
    activity_->setCenter(platform::Point(view()->center().x, tall ? kTallSpinnerY : kSpinnerY));
    view()->addSubview(activity_);
}

void RegisterViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Only the first appearance registers; any later phase, including a pending retry alert,
    // starts nothing here.
    if (phase_ == Phase::Idle) {
        registerApp();
    }
}

void RegisterViewController::registerApp() {
    // A retry is accepted only while waiting for it, so repeated taps or appearances cannot send a
    // second registration.
    if (phase_ != Phase::Idle && phase_ != Phase::WaitingForRetry) {
        return;
    }
    phase_ = Phase::Registering;
    // Called for its effect before activity_ is used, since activity_ is created only in
    // viewDidLoad.
    view();
    activity_->startAnimating();
    // Held until the reply: start-up goes on from it even if the splash lets go of the screen.
    auto self = platform::sharedSelf(this);
    ManagerHttpBase::sharedManager().rigisterAppSuccess(
        [self](const ManagerHttpBase::Operation&, const std::optional<Value>& reply) {
            self->registerReply(reply);
        },
        [self](const ManagerHttpBase::Operation&, const platform::HttpError&) { self->registerFailed(); });
}

void RegisterViewController::registerReply(const std::optional<Value>& reply) {
    activity_->stopAnimating();
    if (!reply || !reply->isDictionary()) {
        registerFailed();
        return;
    }
    // A refused registration: with a reply MSG of "X" the alert reads X, kRetrySeparator, then
    // kRetrySuffix; without an MSG it reads kRetrySuffix alone.
    if (ManagerHttpBase::replyState(*reply) != 0) {
        const std::string msg = ManagerHttpBase::replyText((*reply)[kReplyMsg]);
        showRetryAlert(msg.empty() ? std::string(kRetrySuffix) : msg + kRetrySeparator + kRetrySuffix);
        return;
    }
    const std::optional<std::string> signature = ManagerHttpBase::keptText(*reply, kFieldSignature);
    if (!signature) {
        registerFailed();
        return;
    }
    // Kept in the keychain as a one-entry dictionary under kKeychainSignature, and in the shared
    // state.
    SaveDataInKeychain::save(kKeychainSignature, Value::dictionary({{kKeychainSignature, *signature}}));
    ManagerGlobeUntil::sharedManager().setSignature(*signature);
    phase_ = Phase::Registered;
    // The call holds the screen until it runs, for the same reason as the reply.
    auto self = platform::sharedSelf(this);
    // The timer is held in registerIsOkTimer_; registerIsOk runs kRegisterIsOkDelay (0.1 s) later.
    registerIsOkTimer_ = platform::AppEnvironment::current().mainLoop().after(
        kRegisterIsOkDelay, [self] { self->registerIsOk(); });
}

void RegisterViewController::registerFailed() {
    showRetryAlert(kRegisterFailedText);
    activity_->stopAnimating();
}

void RegisterViewController::showRetryAlert(const std::string& text) {
    // Set before the alert so a button press can pass registerApp's phase check; this screen is
    // the alert's delegate.
    phase_ = Phase::WaitingForRetry;
    auto self = platform::weakSelf(this).lock();
    HudPresenter::shared().showAlertWithMsg(text, self);
}

void RegisterViewController::clickedButtonAtIndex(platform::AlertView& /*alertView*/, int buttonIndex) {
    if (buttonIndex == 0) {
        registerApp();
    }
}

void RegisterViewController::registerIsOk() {
    // Acts only right after a successful registration; in any other phase this is a no-op.
    if (phase_ != Phase::Registered) {
        return;
    }
    if (!platform::UserDefaults::standard().boolForKey(kAutoLoginKey)) {
        finish();
        return;
    }
    const std::vector<Value> accounts = getOldDataArrayfromKeychain();
    if (!accounts.empty()) {
        // The most recent account is the last entry. Both its account and password must be
        // non-empty strings, or start-up goes on logged out.
        const std::string* account = accounts.back()[kLoginAccount].asString();
        const std::string* password = accounts.back()[kLoginPassword].asString();
        if (account != nullptr && !account->empty() && password != nullptr && !password->empty()) {
            loadLoginRequestAccount(*account, *password);
            return;
        }
    }
    finish();
}

std::vector<Value> RegisterViewController::getOldDataArrayfromKeychain() {
    const std::optional<Value> stored = SaveDataInKeychain::show(kKeychainUsername);
    if (!stored) {
        return {};
    }
    const Value::Array* accounts = (*stored)[kKeychainUsername].asArray();
    if (accounts == nullptr) {
        return {};
    }
    // Returned as a copy; a stored value without an array under kKeychainUsername counts as no
    // accounts.
    return *accounts;
}

void RegisterViewController::loadLoginRequestAccount(const std::string& account,
                                                     const std::string& password) {
    phase_ = Phase::LoggingIn;
    // Held until the reply, which ends start-up.
    auto self = platform::sharedSelf(this);
    const platform::FormFields values{{kFieldPhone, account}, {kFieldPassword, password}};
    // Success goes to loginReply; the other callback, whatever its flag, ends start-up through
    // finish.
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        OperationId::KVR2102, values,
        [self, account](const ManagerHttpBase::Operation&, const std::optional<Value>& reply) {
            self->loginReply(account, reply);
        },
        [self](bool) { self->finish(); });
    if (!sent) {
        // The network is not known to be there yet (or the service is not configured): the app
        // goes on logged out rather than waiting on the splash for a reply that never comes.
        platform::Log::info("launch login not sent: going on logged out");
        finish();
    }
}

void RegisterViewController::loginReply(const std::string& account, const std::optional<Value>& reply) {
    if (!reply || !reply->isDictionary()) {
        finish();
        return;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // A refused login shows the reply's MSG as a HUD and goes on logged out.
    if (ManagerHttpBase::replyState(*reply) != 0) {
        // On the window: the splash's view leaves it as soon as the shell is built.
        HudPresenter::shared().showTextHUDWithMsg(ManagerHttpBase::replyText((*reply)[kReplyMsg]), nullptr);
        finish();
        return;
    }
    const std::optional<std::string> token = ManagerHttpBase::keptText(*reply, kFieldToken);
    if (!token) {
        platform::Log::warning("launch login answered without a usable token: going on logged out");
        finish();
        return;
    }
    // Only a reply with a token logs in: the phone number and token are set together before
    // finish.
    state.setPhoneNumber(account);
    state.setToken(*token);
    finish();
}

void RegisterViewController::finish() {
    // The Done guard makes the notification post once, even when more than one failure path
    // reaches here.
    if (phase_ == Phase::Done) {
        return;
    }
    phase_ = Phase::Done;
    platform::AppEnvironment::current().notificationCenter().post(AppDelegate::kAppRegisterOk);
}

}  // namespace marlevo
