// The keyboard drawn over the account screens: the number pad for a phone number or a code, the
// letters for a password, as each field being edited asks, read from what the renderer draws.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/RegisterOneStepViewController.h"
#include "src/UI/User/RegisterTwoStepViewController.h"
#include "tests/UI/User/AccountScreenTest.h"

namespace marlevo::accounttest {
namespace {

// The number pad's key labels in the order the renderer reports them, each digit followed by its
// letter group where it has one. keyboardDrawn joins the labels with single spaces, so a field
// asking for digits must draw exactly this string.
constexpr char kNumberPad[] = "1 2 ABC 3 DEF 4 GHI 5 JKL 6 MNO 7 PQRS 8 TUV 9 WXYZ 0";
// The letter keyboard: three rows of letters, then the keys "123", "space" and "return", joined
// the same way. Both constants are compared whole, so a key that is added, dropped or moved fails
// its case.
constexpr char kLetters[] = "q w e r t y u i o p a s d f g h j k l z x c v b n m 123 space return";

// Each builder goes through the shared fixture's pushed, so the screen sits on the tab's
// navigation and has appeared before any of its fields is tapped.
class AccountKeyboardTest : public AccountScreenTest {
protected:
    std::shared_ptr<LoginViewController> login() {
        return pushed(platform::ViewController::make<LoginViewController>());
    }
    // The flow is set before the push, so the screen lays out that flow's fields when it first
    // appears. The cases use 0 to 3, in the order their labels name.
    std::shared_ptr<RegisterOneStepViewController> phoneStep(int flow) {
        auto step = platform::ViewController::make<RegisterOneStepViewController>();
        step->setTypeOfView(flow);
        return pushed(step);
    }
    // The number and the flow are both set before the push. The fixed number plays no part in
    // which keyboard a field gets.
    std::shared_ptr<RegisterTwoStepViewController> codeStep(int flow) {
        auto step = platform::ViewController::make<RegisterTwoStepViewController>();
        step->setPhoneNum("13800000001");
        step->setTypeOfView(flow);
        return pushed(step);
    }
    // The labels of the keys drawn over the window, a space between each two; "" for none.
    std::string keyboardDrawn() {
        std::string labels;
        // The texts come in the renderer's order for the whole window, which is the order
        // kNumberPad and kLetters list their keys in.
        for (const platform::TextOnScreen& text : platform::Renderer::textsOnScreen(*window_)) {
            // Only showing texts of KeyboardView views count. A hidden keyboard and every other
            // text on screen add nothing, so with no keyboard up the result is "".
            if (text.viewClass == "KeyboardView" && text.shows) {
                // The separator goes before every label but the first, so "1" then "2" gives "1
                // 2", with no space at either end.
                labels += (labels.empty() ? "" : " ") + text.text;
            }
        }
        return labels;
    }
};

TEST_F(AccountKeyboardTest, EachFieldOfTheAccountScreensGetsTheKeyboardItAsksFor) {
    using Field = std::function<std::shared_ptr<platform::TextField>()>;
    struct Case {
        const char* what;
        Field field;
        const char* keyboard;
    };
    // Each screen made when its first case runs, so that its fields are the ones on screen.
    std::shared_ptr<LoginViewController> loginScreen;
    std::shared_ptr<RegisterOneStepViewController> phone;
    std::shared_ptr<RegisterTwoStepViewController> code;
    // loginScreen is captured by reference and account by value. The first login case to run
    // pushes the screen, and the second case reuses it.
    auto onLogin = [&](bool account) {
        return Field([&, account] {
            if (!loginScreen) {
                loginScreen = login();
            }
            return account ? loginScreen->loginAccountTextField() : loginScreen->loginPasswordTextField();
        });
    };
    auto onPhoneStep = [&](int flow, bool number) {
        return Field([&, flow, number] {
            // A screen is rebuilt when there is none yet or when its flow differs from the case's
            // flow. Cases of one flow therefore share a screen, which only works while the table
            // keeps each flow's cases together.
            if (!phone || phone->typeOfView() != flow) {
                phone = phoneStep(flow);
            }
            return number ? phone->phoneTextField() : phone->passwordTextField();
        });
    };
    enum class CodeField { NewNumber, Code, Password, Confirmation };
    auto onCodeStep = [&](int flow, CodeField which) {
        return Field([&, flow, which] {
            if (!code || code->typeOfView() != flow) {
                code = codeStep(flow);
            }
            // Three fields return inside the switch. Confirmation breaks out to the return below,
            // so every path of the lambda ends with a field.
            switch (which) {
                case CodeField::NewNumber:
                    return code->phoneNumTextField();
                case CodeField::Code:
                    return code->checkCodeTextField();
                case CodeField::Password:
                    return code->passwordTextField();
                case CodeField::Confirmation:
                    break;
            }
            return code->rePasswordTextField();
        });
    };
    // Login comes first, then flows 0 to 3 in turn. The phone step and the code step of one flow
    // are separate screens with their own variables, so alternating between them does not rebuild
    // either one.
    const Case cases[] = {
        {"login: the phone number", onLogin(true), kNumberPad},
        {"login: the password", onLogin(false), kLetters},
        {"registration: the phone number", onPhoneStep(0, true), kNumberPad},
        {"registration: the code", onCodeStep(0, CodeField::Code), kNumberPad},
        {"registration: the password", onCodeStep(0, CodeField::Password), kLetters},
        {"registration: the confirmation", onCodeStep(0, CodeField::Confirmation), kLetters},
        {"password change: the code", onCodeStep(1, CodeField::Code), kNumberPad},
        {"forgotten password: the phone number", onPhoneStep(2, true), kNumberPad},
        {"forgotten password: the code", onCodeStep(2, CodeField::Code), kNumberPad},
        {"forgotten password: the new password", onCodeStep(2, CodeField::Password), kLetters},
        {"phone change: the old number", onPhoneStep(3, true), kNumberPad},
        {"phone change: the password", onPhoneStep(3, false), kLetters},
        {"phone change: the new number", onCodeStep(3, CodeField::NewNumber), kNumberPad},
        {"phone change: the code", onCodeStep(3, CodeField::Code), kNumberPad},
        {"phone change: the new password", onCodeStep(3, CodeField::Password), kLetters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen is made here, on the case's first call, so it is pushed after every screen of
        // the earlier cases.
        const std::shared_ptr<platform::TextField> field = c.field();
        ASSERT_TRUE(driver_->tap(*field));
        // Focus is checked before the keyboard is read, so a tap that fails stops the test instead
        // of comparing the previous field's keyboard.
        ASSERT_TRUE(field->isFirstResponder());
        EXPECT_EQ(keyboardDrawn(), c.keyboard);
    }
    // After the last case a field is still being edited. Ending editing on the whole window must
    // take the keyboard off, leaving no KeyboardView text drawn.
    platform::Keyboard::current().endEditing(*window_, true);
    EXPECT_EQ(keyboardDrawn(), "");
}

}  // namespace
}  // namespace marlevo::accounttest
