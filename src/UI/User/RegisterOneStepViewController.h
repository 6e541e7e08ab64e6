#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TextField.h"
#include "src/Core/Net/ServerOperation.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
class TapGestureRecognizer;
}  // namespace platform

namespace marlevo {

// The first step of the four account flows (RegisterFlow): registration, change of password,
// reset of a forgotten password and change of the phone number. It takes the number, asks the
// server for an SMS code for it (or, for the phone change, checks the current number and password
// with a login) and hands the number and the flow to the code step 0.3 s after the server agreed.
//
// The password change works on the logged-in number when there is one (else the last saved
// account's), and the phone change only on the logged-in number: their number field is locked.
// The screen leaves the tab bar as it is and reports no page view.
class RegisterOneStepViewController : public BaseViewController,
                                      public platform::GestureRecognizerDelegate,
                                      public platform::TextFieldDelegate {
public:
    static constexpr char kGetCodeTitle[] = "获取验证码";
    static constexpr char kNextTitle[] = "下一步";
    static constexpr char kPhonePlaceholder[] = "输入手机号码";
    static constexpr char kOldPhonePlaceholder[] = "输入原手机号码";
    static constexpr char kPasswordPlaceholder[] = "输入密码";
    static constexpr char kHadAccountTitle[] = "已有账号？立即登录";
    static constexpr char kEmptyPhone[] = "手机号码不能为空";
    static constexpr char kEmptyPassword[] = "密码不能为空";
    static constexpr char kLoading[] = "加载中...";
    static constexpr char kMainButtonImage[] = "blue_button.png";
    static constexpr char kLockedNumberColour[] = "888888";
    static constexpr double kGap = 23;
    static constexpr double kHandOverDelay = 0.3;

    ~RegisterOneStepViewController() override;

    int typeOfView() const { return typeOfView_; }
    // Set by the opener before the screen is shown.
    void setTypeOfView(int flow) { typeOfView_ = flow; }

    const std::shared_ptr<platform::TextField>& phoneTextField() const { return phoneTextField_; }
    const std::shared_ptr<platform::TextField>& passwordTextField() const { return passwordTextField_; }
    const std::shared_ptr<platform::Button>& checkCodeBtn() const { return checkCodeBtn_; }
    const std::shared_ptr<platform::Button>& hadAccountBtn() const { return hadAccountBtn_; }

    void backBtnAction(platform::Button& sender) override;
    // The main button.
    void beatCheckCodeEvent();
    bool phoneNumberIsRight();
    void beatHadAnAccountEvent();
    void hideKeyboard();

    std::optional<bool> shouldReturn(platform::TextField& field) override;
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The interface file "RegisterOneStepViewController".
    void loadInterfaceFile();
    void settitleOfView();
    void isHideHadAccountButton();
    void changeSubViewFrame();
    void recoverSubViewFrame();
    void loadCheckCodeRequest();
    void getcheckCodeSuccess();
    void loadModifiedPhoneNumberRequest();
    void modifiedPhoneNumberRequestSuccess();
    // Sends the operation with the loading HUD up; the reply hides it and, on "STATE" 0, the
    // hand-over runs 0.3 s later while the screen is still on top of its stack.
    void send(OperationId operation, const platform::FormFields& values,
              void (RegisterOneStepViewController::*handOver)());
    void handOver(bool animated);
    bool isOnTop();

    int typeOfView_ = 0;
    std::shared_ptr<platform::TextField> phoneTextField_;
    std::shared_ptr<platform::TextField> passwordTextField_;
    std::shared_ptr<platform::Button> checkCodeBtn_;
    std::shared_ptr<platform::Button> hadAccountBtn_;
    std::shared_ptr<platform::TapGestureRecognizer> hideTap_;
    platform::ScopedTimer handOver_;
};

}  // namespace marlevo
