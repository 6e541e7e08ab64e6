#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "src/App/Base/BaseViewController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

namespace marlevo {

// The login screen: a phone number and a password, a box to remember the account and one to log
// in automatically at launch (ticking it ticks and locks the first), and the login button.
//
// A login that succeeds keeps the number and the token in the shared state, writes the
// automatic-login flag and the saved accounts, and the screen leaves 0.3 s later: dismissed when it
// was presented, else popped to the root. A refused login shows the server's message and the screen
// stays. The back button of a presented screen dismisses it and changes nothing.
class LoginViewController : public BaseViewController {
public:
    static constexpr char kTitle[] = "Marlevo";
    static constexpr char kAccountPlaceholder[] = "手机号码";
    static constexpr char kPasswordPlaceholder[] = "密码";
    static constexpr char kRememberTitle[] = "记住密码";
    static constexpr char kAutoLoginTitle[] = "自动登录";
    static constexpr char kLoginTitle[] = "登录";
    static constexpr char kEmptyPassword[] = "密码不能为空";
    static constexpr char kLoggingIn[] = "登录中...";
    static constexpr char kFailed[] = "请求失败";
    static constexpr double kLeaveDelay = 0.3;

    ~LoginViewController() override;

    const std::shared_ptr<platform::TextField>& accountField() const { return accountField_; }
    const std::shared_ptr<platform::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<platform::Button>& rememberBox() const { return rememberBox_; }
    const std::shared_ptr<platform::Button>& autoLoginBox() const { return autoLoginBox_; }
    const std::shared_ptr<platform::Button>& loginButton() const { return loginButton_; }

    void backBtnAction(platform::Button& sender) override;
    // The login button: checks the password, then sends the login.
    void requestLoginParamsIsRight();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void loadLoginRequest();
    void loginReply(const std::string& account, const std::string& password,
                    const std::optional<platform::Value>& reply);
    // The saved accounts with this one last (remembered) or without it.
    void updateSavedAccounts(const std::string& account, const std::string& password);
    void loginSuccessEvent();
    void toggleRemember();
    void toggleAutoLogin();

    std::shared_ptr<platform::TextField> accountField_;
    std::shared_ptr<platform::TextField> passwordField_;
    std::shared_ptr<platform::Button> rememberBox_;
    std::shared_ptr<platform::Button> autoLoginBox_;
    std::shared_ptr<platform::Button> loginButton_;
    platform::ScopedTimer leave_;
};

}  // namespace marlevo
