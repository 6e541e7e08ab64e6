#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TextField.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/User/AutoSpreadTableViewDelegate.h"
#include "src/UI/User/SavedAccounts.h"

namespace platform {
class Button;
class ImageView;
class TapGestureRecognizer;
}  // namespace platform

namespace marlevo {

class AutoSpreadTableView;
class LoginOptionBoxes;

// The login screen: a phone number and a password, a box that keeps the account and its password
// in the saved list and one that logs in automatically at launch (LoginOptionBoxes), the login button, the
// forgotten-password button and "注册" in the navigation bar.
//
// Each time it comes on screen it reads the saved accounts again and fills in the last one (never
// its password). While the user types a number, a drop-down offers the saved accounts that begin
// with it; choosing one fills the field, deleting one forgets it.
//
// A login that succeeds keeps the number and the token in the shared state, writes the
// automatic-login flag and the saved accounts, and the screen leaves 0.3 s later: dismissed when it
// was presented, else popped to the root. A refused login shows the server's message and changes
// nothing. The back button of a presented screen dismisses it and changes nothing; that of a pushed
// one logs out first when a token is held.
class LoginViewController : public BaseViewController,
                            public platform::GestureRecognizerDelegate,
                            public AutoSpreadTableViewDelegate,
                            public platform::TextFieldDelegate {
public:
    static constexpr char kTitle[] = "Marlevo";
    static constexpr char kAccountPlaceholder[] = "手机号码";
    static constexpr char kPasswordPlaceholder[] = "密码";
    static constexpr char kForgetPasswordTitle[] = "忘记密码?";
    static constexpr char kLoginTitle[] = "登录";
    static constexpr char kRegisterTitle[] = "注册";
    static constexpr char kEmptyPassword[] = "密码不能为空";
    static constexpr char kLoggingIn[] = "登录中...";
    static constexpr char kFailed[] = "请求失败";
    static constexpr char kFieldBackgroundImage[] = "intPutBg";
    static constexpr char kLoginButtonImage[] = "blue_button";
    static constexpr char kRegisterLineImage[] = "toubu_line";
    static constexpr double kLeaveDelay = 0.3;
    // The field that logs in on return.
    static constexpr int kPasswordFieldTag = 1;

    ~LoginViewController() override;

    const std::shared_ptr<platform::TextField>& loginAccountTextField() const {
        return loginAccountTextField_;
    }
    const std::shared_ptr<platform::TextField>& loginPasswordTextField() const {
        return loginPasswordTextField_;
    }
    std::shared_ptr<platform::Button> saveAccountBtn() const;
    std::shared_ptr<platform::Button> autoLoginBtn() const;
    const std::shared_ptr<platform::Button>& fogetPasswordBtn() const { return fogetPasswordBtn_; }
    const std::shared_ptr<platform::Button>& loginBtn() const { return loginBtn_; }
    std::shared_ptr<platform::ImageView> saveBtnImageView() const;
    std::shared_ptr<platform::ImageView> autoBtnImageView() const;
    const platform::Value::Array& accountInfoArr() const { return accountInfo_.entries; }
    const std::string& oldLoginAccount() const { return oldLoginAccount_; }
    // The drop-down, made on first use; every call hands it the current accounts.
    const std::shared_ptr<AutoSpreadTableView>& autoTableView();

    void backBtnAction(platform::Button& sender) override;
    // "注册" (flow 0) and the forgotten-password button (flow 2): the phone step of the code flows.
    void zhuCeBtnAction();
    void isFogotPasswordEvent();
    // The login button: checks the password, then sends the login.
    void loginEvent();
    bool requestLoginParamsIsRight();
    void loadLoginRequest();
    void loginSuccessEvent();

    // TextFieldDelegate
    std::optional<bool> shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                                      const std::string& replacement) override;
    std::optional<bool> shouldReturn(platform::TextField& field) override;

    void hideKeyboard();
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;
    void loginPasswordTextFieldEvent();

    // AutoSpreadTableViewDelegate
    void removeObject(const std::string& account) override;
    void remindIsSaveOfpreviouslyAfterSelectedAccount(long row) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // The interface file "LoginViewController": makes the controls and connects the outlets.
    void loadInterfaceFile();
    void addRegisterItem();
    void switchSwipeBackOff();

    void loginReply(const std::string& account, const std::string& password,
                    const std::optional<platform::Value>& reply);
    // Whether the screen is still where the login left it: on its navigation stack, shown.
    bool isStillShown();

    std::shared_ptr<platform::TextField> loginAccountTextField_;
    std::shared_ptr<platform::TextField> loginPasswordTextField_;
    std::shared_ptr<LoginOptionBoxes> boxes_;
    std::shared_ptr<platform::Button> fogetPasswordBtn_;
    std::shared_ptr<platform::Button> loginBtn_;
    std::shared_ptr<AutoSpreadTableView> autoTableView_;
    std::shared_ptr<platform::TapGestureRecognizer> hideTap_;
    // The saved list, as last read or changed here.
    SavedAccounts::List accountInfo_;
    std::string oldLoginAccount_;
    platform::ScopedTimer leave_;
};

}  // namespace marlevo
