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
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace platform

namespace marlevo {

class CodeCountdownButton;

// The second step of the four account flows (RegisterFlow): the SMS code, the password and its
// confirmation (and, in the phone change, the new number). The code button (CodeCountdownButton)
// counts down after a code was asked for; the view rides up for the keyboard (CodeStepKeyboardLift).
// The input is checked here, the flow's final request sent, and when the server agrees the login
// screen comes on top 1.5 s later.
//
// After a registration or a phone change the reply's token logs the account in (with its number);
// after a password change or reset, and after a phone change, a saved account of that number
// takes what was sent. The screen leaves the tab bar as it is and reports no page view; a running
// count keeps it alive until the count ends.
class RegisterTwoStepViewController : public BaseViewController,
                                      public platform::GestureRecognizerDelegate,
                                      public platform::TextFieldDelegate {
public:
    static constexpr char kNewPhonePlaceholder[] = "输入新手机号码";
    static constexpr char kCodePlaceholder[] = "输入验证码";
    static constexpr char kAgreementText[] = "我已阅读并同意《Marlevo服务条款》";
    static constexpr char kRegisterTitle[] = "立即注册";
    static constexpr char kConfirmTitle[] = "确认";
    static constexpr char kPasswordPlaceholderRegister[] = "密      码";
    static constexpr char kPasswordPlaceholderPhone[] = "密       码";
    static constexpr char kNewPasswordPlaceholder[] = "新密码";
    static constexpr char kConfirmPlaceholder[] = "确认密码";
    static constexpr char kConfirmNewPlaceholder[] = "确认新密码";
    static constexpr char kEmptyPhone[] = "手机号码不能为空";
    static constexpr char kEmptyCode[] = "验证码不能为空";
    static constexpr char kWrongCode[] = "验证码不正确，请重新输入";
    static constexpr char kEmptyPassword[] = "密码不能为空";
    static constexpr char kEmptyConfirm[] = "确认密码不能为空";
    static constexpr char kShortPassword[] = "密码设置不能少于六位";
    static constexpr char kPasswordsDiffer[] = "两次密码输入不一致";
    static constexpr char kAgreementMissing[] = "请阅读并同意《Marlevo服务条款";
    static constexpr char kLoading[] = "加载中...";
    static constexpr char kBlueButtonImage[] = "blue_button.png";
    static constexpr std::size_t kShortestPassword = 6;
    static constexpr double kGap = 23;
    static constexpr double kLoginDelay = 1.5;
    // The fields' tags, which the return key follows.
    static constexpr int kNewPhoneTag = 1;
    static constexpr int kPasswordTag = 2;
    static constexpr int kConfirmTag = 3;

    ~RegisterTwoStepViewController() override;

    int typeOfView() const { return typeOfView_; }
    void setTypeOfView(int flow) { typeOfView_ = flow; }
    const std::string& phoneNum() const { return phoneNum_; }
    void setPhoneNum(std::string phone) { phoneNum_ = std::move(phone); }
    bool isCounting() const;

    const std::shared_ptr<platform::TextField>& phoneNumTextField() const { return phoneNumTextField_; }
    const std::shared_ptr<platform::TextField>& checkCodeTextField() const { return checkCodeTextField_; }
    const std::shared_ptr<platform::TextField>& passwordTextField() const { return passwordTextField_; }
    const std::shared_ptr<platform::TextField>& rePasswordTextField() const { return rePasswordTextField_; }
    std::shared_ptr<platform::Button> getCheckCodeBtn() const;
    const std::shared_ptr<platform::Button>& isAngreeBtn() const { return isAngreeBtn_; }
    const std::shared_ptr<platform::Label>& angreeContentLabel() const { return angreeContentLabel_; }
    const std::shared_ptr<platform::ImageView>& agreeBtnImageView() const { return agreeBtnImageView_; }
    const std::shared_ptr<platform::Button>& registerBtn() const { return registerBtn_; }

    void backBtnAction(platform::Button& sender) override;
    // The code button.
    void beatGetCheckCodeEvent();
    bool isRightBeforeRequestCheckCode();
    void isAngreementEvent();
    void changeRegisterButtonStatusWithIsAngree(bool agreed);
    // The submit button.
    void beatRegisterEvent();
    void loadRquestEvent();
    bool requestParamsIsRight();
    void recoverSuperFrame();
    void hideKeyboard();

    std::optional<bool> shouldReturn(platform::TextField& field) override;
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The interface file "RegisterTwoStepViewController".
    void loadInterfaceFile();
    void settitleOfView();
    void isHideHadAccountButton();
    void changeSubViewFrame();
    void recoverSubViewFrame();
    void loadCheckCodeRequest();
    void loadFinalRequest();
    void finalReply(const platform::FormFields& sent, const std::optional<platform::Value>& reply);
    void requestSuccessShowVC();
    std::string getOldpasswordFromKeychain() const;
    bool isOnTop();

    int typeOfView_ = 0;
    std::string phoneNum_;
    std::shared_ptr<platform::TextField> phoneNumTextField_;
    std::shared_ptr<platform::TextField> checkCodeTextField_;
    std::shared_ptr<platform::TextField> passwordTextField_;
    std::shared_ptr<platform::TextField> rePasswordTextField_;
    std::shared_ptr<CodeCountdownButton> countdown_;
    std::shared_ptr<platform::Button> isAngreeBtn_;
    std::shared_ptr<platform::Label> angreeContentLabel_;
    std::shared_ptr<platform::ImageView> agreeBtnImageView_;
    std::shared_ptr<platform::Button> registerBtn_;
    std::shared_ptr<platform::TapGestureRecognizer> hideTap_;
    platform::ScopedTimer showLogin_;
};

}  // namespace marlevo
