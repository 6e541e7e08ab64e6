#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class ActivityIndicator;
class ImageView;
}  // namespace platform

namespace marlevo {

// The launch splash: the window's root from launch until the shell exists. It shows the launch
// image with a spinner, registers the device ("MT1001") and keeps the signature, retrying by alert
// until the registration succeeds, logs in with the last saved account when automatic login is
// on, and then posts "APP_REGISTER_OK" - once - on which the application delegate builds the shell.
//
// The splash registers once in its life: coming on screen again (after a message presented over
// it is dismissed) starts nothing new.
class RegisterViewController : public BaseViewController, public platform::AlertViewDelegate {
public:
    enum class Phase { Idle, Registering, WaitingForRetry, Registered, LoggingIn, Done };

    static constexpr char kDefaultImage[] = "Default";
    static constexpr char kTallDefaultImage[] = "Default-568@2x";
    static constexpr char kRegisterFailedText[] = "注册服务失败,请重试";
    // "%@,请重试" filled with the reply's "MSG"; just the second half when there is no "MSG".
    static constexpr char kRetrySuffix[] = "请重试";
    static constexpr char kRetrySeparator[] = ",";
    static constexpr double kRegisterIsOkDelay = 0.1;
    // Portrait, landscape left and landscape right.
    static constexpr int kSupportedInterfaceOrientations = 26;

    bool shouldAutorotate() const override { return false; }
    int supportedInterfaceOrientations() const { return kSupportedInterfaceOrientations; }

    // Starts the spinner and sends the device registration.
    void registerApp();
    // After a successful registration: the launch login, or "APP_REGISTER_OK" at once.
    void registerIsOk();
    // The saved accounts, most recent last; empty when the item, its entry or the array is
    // missing or empty.
    static std::vector<platform::Value> getOldDataArrayfromKeychain();
    // Sends the launch login with the account; "APP_REGISTER_OK" follows whatever its outcome.
    void loadLoginRequestAccount(const std::string& account, const std::string& password);

    // The retry alert: its button registers again.
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;

    Phase phase() const { return phase_; }
    const std::shared_ptr<platform::ActivityIndicator>& activity() const { return activity_; }
    const std::shared_ptr<platform::ImageView>& launchImageView() const { return launchImageView_; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // A screen of 640 x 1136 pixels.
    static bool isTallScreen();
    void registerReply(const std::optional<platform::Value>& reply);
    void registerFailed();
    void showRetryAlert(const std::string& text);
    void loginReply(const std::string& account, const std::optional<platform::Value>& reply);
    // Posts "APP_REGISTER_OK", the first time only.
    void finish();

    std::shared_ptr<platform::ActivityIndicator> activity_;
    std::shared_ptr<platform::ImageView> launchImageView_;
    Phase phase_ = Phase::Idle;
    platform::ScopedTimer registerIsOkTimer_;
};

}  // namespace marlevo
