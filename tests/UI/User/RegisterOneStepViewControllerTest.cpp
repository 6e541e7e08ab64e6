// The phone step of the four account flows: how each flow shows and places its controls, which
// number it works on, what it sends and how it hands over to the code step; and the mobile-number
// patterns.

#include "src/UI/User/RegisterOneStepViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/RegisterTwoStepViewController.h"
#include "src/UI/User/VerificationPhoneNumber.h"
#include "tests/UI/User/AccountScreenTest.h"

namespace marlevo::accounttest {
namespace {

using testsupport::FixtureReply;

class PhoneStepTest : public AccountScreenTest {
protected:
    std::shared_ptr<RegisterOneStepViewController> open(int flow) {
        auto step = platform::ViewController::make<RegisterOneStepViewController>();
        step->setTypeOfView(flow);
        return pushed(step);
    }
    std::shared_ptr<RegisterTwoStepViewController> codeStep() const {
        return std::dynamic_pointer_cast<RegisterTwoStepViewController>(navigation_->topViewController());
    }
};

// Each case resets login state and saved accounts, opens one flow, and checks its texts and
// layout. It then sends that flow's request with replies held and times when the code step is
// pushed.
TEST_F(PhoneStepTest, EachFlowShowsPlacesSendsAndHandsOver) {
    struct Case {
        const char* what;
        int flow;
        const char* loggedIn;  // "" for logged out
        Accounts saved;
        const char* title;
        const char* button;
        const char* placeholder;
        bool passwordShown;
        bool hadAccountShown;
        const char* shownNumber;  // what the field holds on appearance
        bool locked;
        const char* typedNumber;  // typed when the field is open
        std::map<std::string, std::string> form;
    };
    const Accounts saved = {{"13900000008", "a"}, {"13900000009", "b"}};
    // The logged-out password change shows 13900000009 from the saved accounts and locks the
    // field; with nothing saved it leaves the field empty and open. The forgotten-password flow
    // posts "1370" exactly as typed, so this step posts the number without checking its pattern.
    // Only the phone change posts to KVR2102, with the password and no TYPE; the other flows post
    // to KVR2104 with TYPE 1 for registration and 2 otherwise.
    const std::vector<Case> cases = {
        {"registration",
         0,
         "",
         saved,
         "新用户注册",
         "获取验证码",
         "输入手机号码",
         false,
         true,
         "",
         false,
         "13700000001",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "13700000001"}, {"SIGNATURE", "sig-1"}}},
        {"password change, logged in",
         1,
         "13800000001",
         saved,
         "密码重置",
         "获取验证码",
         "输入手机号码",
         false,
         false,
         "13800000001",
         true,
         "",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "13800000001"}, {"SIGNATURE", "sig-1"}}},
        {"password change, logged out",
         1,
         "",
         saved,
         "密码重置",
         "获取验证码",
         "输入手机号码",
         false,
         false,
         "13900000009",
         true,
         "",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "13900000009"}, {"SIGNATURE", "sig-1"}}},
        {"password change, nothing saved",
         1,
         "",
         {},
         "密码重置",
         "获取验证码",
         "输入手机号码",
         false,
         false,
         "",
         false,
         "13700000002",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "13700000002"}, {"SIGNATURE", "sig-1"}}},
        {"forgotten password",
         2,
         "",
         saved,
         "密码找回",
         "获取验证码",
         "输入手机号码",
         false,
         false,
         "",
         false,
         "1370",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "1370"}, {"SIGNATURE", "sig-1"}}},
        {"phone change",
         3,
         "13800000001",
         saved,
         "变更手机号码",
         "下一步",
         "输入原手机号码",
         true,
         false,
         "13800000001",
         true,
         "",
         {{"ADAPTER", "KVR2102"}, {"PHONE", "13800000001"}, {"PASSWORD", "secret"}, {"SIGNATURE", "sig-1"}}},
    };
    // One reply serves every case. It carries a TOKEN, yet the token check after each send shows
    // that no flow stores it.
    server_.reply(kAccountPath, json(R"({"STATE":0,"MSG":"ok","TOKEN":"check-token"})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        // Every case starts logged out; only cases with a number log in again, with token-1.
        state.userLoginOut();
        if (*c.loggedIn != '\0') {
            state.setToken("token-1");
            state.setPhoneNumber(c.loggedIn);
        }
        // The keychain item is cleared so that accounts saved by an earlier case cannot fill the
        // phone field.
        SaveDataInKeychain::deleteItem(kItem);
        if (!c.saved.empty()) {
            storeAccounts(c.saved);
        }
        auto step = open(c.flow);
        EXPECT_EQ(step->title(), c.title);
        EXPECT_EQ(step->checkCodeBtn()->currentTitle(), c.button);
        EXPECT_EQ(step->phoneTextField()->placeholder(), c.placeholder);
        // The case table says what is shown, and the view reports what is hidden, hence the
        // negation.
        EXPECT_EQ(step->passwordTextField()->isHidden(), !c.passwordShown);
        EXPECT_EQ(step->hadAccountBtn()->isHidden(), !c.hadAccountShown);
        EXPECT_TRUE(step->passwordTextField()->isSecureTextEntry());
        EXPECT_EQ(step->phoneTextField()->background()->name(), "intPutBg");
        EXPECT_EQ(step->checkCodeBtn()->backgroundImageForState(platform::ControlStateNormal)->name(),
                  "blue_button.png");
        // Gaps of 23 under the field above; left edges, widths and heights as built.
        const platform::Rect phone = step->phoneTextField()->frame();
        const platform::Rect main = step->checkCodeBtn()->frame();
        // Only the phone change shows the password field, and its main button sits 23 below that
        // field. In the other flows the have-an-account button's spacing is checked even where
        // that button is hidden.
        if (c.passwordShown) {
            EXPECT_EQ(main.minY(), step->passwordTextField()->frame().maxY() + 23);
        } else {
            // Example: a phone field ending at y 100 puts the main button's top at 123 and, for a
            // 40-high button, the have-an-account button at 186.
            EXPECT_EQ(main.minY(), phone.maxY() + 23);
            EXPECT_EQ(step->hadAccountBtn()->frame().minY(), main.maxY() + 23);
        }
        EXPECT_EQ(main.minX(), phone.minX());
        EXPECT_EQ(step->phoneTextField()->text(), c.shownNumber);
        // A locked field is both disabled and unfocused; an open field takes focus as the screen
        // appears.
        EXPECT_EQ(step->phoneTextField()->isEnabled(), !c.locked);
        EXPECT_EQ(step->phoneTextField()->isFirstResponder(), !c.locked);

        // Locked cases type nothing, so they send the number that was shown.
        if (*c.typedNumber != '\0') {
            ASSERT_TRUE(driver_->type(*step->phoneTextField(), c.typedNumber));
        }
        if (c.passwordShown) {
            ASSERT_TRUE(driver_->type(*step->passwordTextField(), "secret"));
        }
        const std::string adapter = c.form.at("ADAPTER");
        // Counted before the tap, so that waitForSent waits for exactly one more request to this
        // adapter.
        const std::size_t before = sentTo(kAccountPath, adapter).size();
        // Replies are held so the spinner and its loading label can be seen before the reply
        // removes them.
        server_.holdReplies();
        ASSERT_TRUE(driver_->tap(*step->checkCodeBtn()));
        EXPECT_TRUE(spinnerShown(*step->view()));
        EXPECT_EQ(platform::ProgressHUD::HUDForView(*step->view())->labelText(), "加载中...");
        ASSERT_TRUE(waitForSent(adapter, before + 1));
        server_.releaseReplies();
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(lastForm(adapter), c.form);
        EXPECT_FALSE(spinnerShown(*step->view()));
        // The check of the phone change logs nobody in.
        EXPECT_EQ(state.token(), *c.loggedIn != '\0' ? std::optional<std::string>("token-1") : std::nullopt);
        // The hand-over is delayed: 0.29 s after the reply the phone step is still on top, and by
        // 0.79 s the code step has been pushed.
        environment_.advance(0.29);
        EXPECT_EQ(navigation_->topViewController(), step);
        environment_.advance(0.5);
        auto next = codeStep();
        ASSERT_TRUE(next);
        // The code step receives the same flow and the number that was posted.
        EXPECT_EQ(next->typeOfView(), c.flow);
        EXPECT_EQ(next->phoneNum(), c.form.count("PHONE") ? c.form.at("PHONE") : "");
        // Pops without animation and drains the loop, so the next case starts from the root.
        navigation_->popToRootViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// Empty fields are refused before any request goes out, and server refusals show the server's
// message. A 500 reply or a non-dictionary reply has no message checked. In every case the spinner
// ends and both the screen and the typed number stay.
TEST_F(PhoneStepTest, LocalChecksRefusalsAndFailuresKeepTheScreen) {
    struct Case {
        const char* what;
        int flow;
        const char* number;
        const char* password;
        FixtureReply reply;
        const char* hud;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"no number", 0, "", "", json("{}"), "手机号码不能为空", false},
        {"phone change, no number", 3, "", "secret", json("{}"), "手机号码不能为空", false},
        {"phone change, no password", 3, "13800000001", "", json("{}"), "密码不能为空", false},
        {"refused", 0, "13800000001", "", json(R"({"STATE":1,"MSG":"该手机号已注册"})"), "该手机号已注册",
         true},
        {"wrong password", 3, "13800000001", "bad", json(R"({"STATE":1,"MSG":"密码错误"})"), "密码错误",
         true},
        {"failed", 2, "13800000001", "", FixtureReply(500, "text/html", ""), "", true},
        {"not a dictionary", 2, "13800000001", "", json("[1]"), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is set per case, since each case needs its own.
        server_.reply(kAccountPath, c.reply);
        auto step = open(c.flow);
        if (*c.number != '\0') {
            ASSERT_TRUE(driver_->type(*step->phoneTextField(), c.number));
        }
        if (*c.password != '\0') {
            ASSERT_TRUE(driver_->type(*step->passwordTextField(), c.password));
        }
        // This is the total count across all adapters, since a local refusal must send nothing at
        // all.
        const std::size_t before = server_.requestCount();
        ASSERT_TRUE(driver_->tap(*step->checkCodeBtn()));
        if (c.sent) {
            ASSERT_TRUE(runUntil([&] { return server_.requestCount() == before + 1; }));
            ASSERT_TRUE(waitForReplies());
        }
        // One second covers the hand-over delay, so staying on top is shown to hold past it.
        environment_.advance(1);
        EXPECT_EQ(server_.requestCount(), before + (c.sent ? 1 : 0));
        // Cases with no expected message leave the hud unchecked.
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_FALSE(spinnerShown(*step->view()));
        EXPECT_EQ(navigation_->topViewController(), step);
        EXPECT_EQ(step->phoneTextField()->text(), c.number);
        navigation_->popToRootViewController(false);
        environment_.advance(2);
    }
}

// The reply arrives while the screen is shown, but the screen is popped before the hand-over delay
// ends, so no code step is pushed and only the root remains.
TEST_F(PhoneStepTest, AScreenThatLeftBeforeTheHandOverHandsNothingOver) {
    server_.reply(kAccountPath, json(R"({"STATE":0})"));
    auto step = open(0);
    ASSERT_TRUE(driver_->type(*step->phoneTextField(), "13700000001"));
    ASSERT_TRUE(driver_->tap(*step->checkCodeBtn()));
    ASSERT_TRUE(waitForSent("KVR2104"));
    ASSERT_TRUE(waitForReplies());
    // The screen is popped within the 0.29 s after the reply during which the first test still
    // sees the phone step on top.
    navigation_->popViewController(false);
    environment_.advance(1);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(PhoneStepTest, TheHaveAnAccountButtonPushesTheLoginScreen) {
    auto step = open(0);
    ASSERT_TRUE(driver_->tap(*step->hadAccountBtn()));
    environment_.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigation_->topViewController()));
}

// Only eleven-digit strings of ASCII digits pass, and not every prefix starting with 1 does: 120
// and 147 fail here while 134, 138, 150, 153 and 189 pass. A country code, a letter, full-width
// digits, an empty string or a leading 2 all fail.
TEST(VerificationPhoneNumberTest, FourCarrierPatternsOfElevenDigits) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"13412345678", true},
        {"13800000001", true},
        {"15012345678", true},
        {"18912345678", true},
        {"15312345678", true},
        {"13495678901", true},
        {"1341234567", false},
        {"134123456789", false},
        {"12012345678", false},
        {"14712345678", false},
        {"1381234567a", false},
        {"+8613800000001", false},
        {"", false},
        {"23800000001", false},
        {"１３８００００００１", false},
    };
    // isMobileNumber is called on a const object, so a check changes no state.
    const VerificationPhoneNumber check;
    for (const auto& [number, mobile] : cases) {
        EXPECT_EQ(check.isMobileNumber(number), mobile) << number;
    }
}

}  // namespace
}  // namespace marlevo::accounttest
