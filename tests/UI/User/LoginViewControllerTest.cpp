// The login screen as the article screen's gate presents it: its fields and boxes, the login
// request and what each reply ends in.

#include "src/UI/User/LoginViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TextField.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

using platform::Value;
using testsupport::FixtureReply;

class LoginTest : public testsupport::ClientFixture {
protected:
    ~LoginTest() override { SaveDataInKeychain::deleteItem("com.kvr.app.username"); }

    // Presents the screen as the gate does: the root of its own navigation controller, modally.
    std::shared_ptr<LoginViewController> present() {
        auto login = platform::ViewController::make<LoginViewController>();
        navigation_->topViewController()->presentViewController(
            platform::NavigationController::withRoot(login), false);
        environment_.loop().runUntilIdle();
        return login;
    }
    void fill(LoginViewController& login, const std::string& phone, const std::string& password) {
        ASSERT_TRUE(driver_->type(*login.accountField(), phone)) << driver_->lastError();
        if (!password.empty()) {
            ASSERT_TRUE(driver_->type(*login.passwordField(), password)) << driver_->lastError();
        }
    }
    static std::vector<std::pair<std::string, std::string>> savedAccounts() {
        std::vector<std::pair<std::string, std::string>> out;
        if (auto stored = SaveDataInKeychain::show("com.kvr.app.username")) {
            if (const auto* list = (*stored)["com.kvr.app.username"].asArray()) {
                for (const Value& entry : *list) {
                    out.emplace_back(entry["LOGIN_ACCOUNT"].stringValue(),
                                     entry["LOGIN_PASSWORD"].stringValue());
                }
            }
        }
        return out;
    }
};

TEST_F(LoginTest, ShowsTitleFieldsAndUntickedBoxesAndAutoLoginTicksAndLocksRemember) {
    auto login = present();
    EXPECT_EQ(login->title(), "Marlevo");
    EXPECT_EQ(login->accountField()->placeholder(), "手机号码");
    EXPECT_FALSE(login->accountField()->isSecureTextEntry());
    EXPECT_TRUE(login->passwordField()->isSecureTextEntry());
    EXPECT_FALSE(login->rememberBox()->isSelected());
    EXPECT_FALSE(login->autoLoginBox()->isSelected());

    ASSERT_TRUE(driver_->tap(*login->autoLoginBox()));
    EXPECT_TRUE(login->autoLoginBox()->isSelected());
    EXPECT_TRUE(login->rememberBox()->isSelected());
    EXPECT_FALSE(login->rememberBox()->isEnabled());
    ASSERT_TRUE(driver_->tap(*login->autoLoginBox()));
    EXPECT_FALSE(login->autoLoginBox()->isSelected());
    EXPECT_TRUE(login->rememberBox()->isSelected());
    EXPECT_TRUE(login->rememberBox()->isEnabled());
    ASSERT_TRUE(driver_->tap(*login->rememberBox()));
    EXPECT_FALSE(login->rememberBox()->isSelected());
}

TEST_F(LoginTest, AnEmptyPasswordIsNotSent) {
    auto login = present();
    fill(*login, "13800000001", "");
    ASSERT_TRUE(driver_->tap(*login->loginButton()));
    EXPECT_EQ(hudText(), "密码不能为空");
    EXPECT_TRUE(login->passwordField()->isFirstResponder());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LoginTest, LoginOutcomes) {
    struct Case {
        const char* what;
        FixtureReply reply;
        bool remember;
        bool autoLogin;
        bool loggedIn;
        const char* hud;  // "" for none
        std::vector<std::pair<std::string, std::string>> saved;
    };
    const std::vector<Case> cases = {
        {"logged in, remembered, automatic",
         json(R"({"STATE":0,"TOKEN":"tok-9"})"),
         true,
         true,
         true,
         "",
         {{"13900000000", "old"}, {"13800000001", "secret"}}},
        {"logged in, not remembered",
         json(R"({"STATE":0,"TOKEN":"tok-9"})"),
         false,
         false,
         true,
         "",
         {{"13900000000", "old"}}},
        {"no token is no login",
         json(R"({"STATE":0,"MSG":"稍后再试"})"),
         true,
         false,
         false,
         "稍后再试",
         {{"13900000000", "old"}, {"13800000001", "first"}}},
        {"wrong password",
         json(R"({"STATE":2,"MSG":"密码错误"})"),
         true,
         true,
         false,
         "密码错误",
         {{"13900000000", "old"}, {"13800000001", "first"}}},
        {"failed",
         FixtureReply(500, "text/html", ""),
         true,
         true,
         false,
         "",
         {{"13900000000", "old"}, {"13800000001", "first"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        state.userLoginOut();
        platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", false);
        ASSERT_TRUE(SaveDataInKeychain::save(
            "com.kvr.app.username",
            Value::dictionary(
                {{"com.kvr.app.username", Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "13800000001"},
                                                                           {"LOGIN_PASSWORD", "first"}}),
                                                        Value::dictionary({{"LOGIN_ACCOUNT", "13900000000"},
                                                                           {"LOGIN_PASSWORD", "old"}})})}})));
        // Stored the other way round, so that a login is seen to move its entry last.
        ASSERT_TRUE(SaveDataInKeychain::save(
            "com.kvr.app.username",
            Value::dictionary({{"com.kvr.app.username",
                                Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "13900000000"},
                                                                 {"LOGIN_PASSWORD", "old"}}),
                                              Value::dictionary({{"LOGIN_ACCOUNT", "13800000001"},
                                                                 {"LOGIN_PASSWORD", "first"}})})}})));
        server_.reply(kAccountPath, "KVR2102", c.reply);
        auto login = present();
        fill(*login, "13800000001", "secret");
        if (c.autoLogin) {
            ASSERT_TRUE(driver_->tap(*login->autoLoginBox()));
        } else if (c.remember) {
            ASSERT_TRUE(driver_->tap(*login->rememberBox()));
        }
        const std::size_t before = sentTo(kAccountPath, "KVR2102").size();
        // Held, so that the spinner is seen before the reply ends it.
        server_.holdReplies();
        ASSERT_TRUE(driver_->tap(*login->loginButton()));
        const auto spinner = platform::ProgressHUD::HUDForView(*login->view());
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->labelText(), "登录中...");
        ASSERT_TRUE(waitForSent("KVR2102", before + 1));
        server_.releaseReplies();
        EXPECT_EQ(sentTo(kAccountPath, "KVR2102").back().form,
                  (std::map<std::string, std::string>{{"ADAPTER", "KVR2102"},
                                                      {"PASSWORD", "secret"},
                                                      {"PHONE", "13800000001"},
                                                      {"SIGNATURE", "sig-1"}}));
        // The reply ends the loading HUD.
        ASSERT_TRUE(runUntil([&] { return !spinner->isShowing(); }));
        ASSERT_TRUE(waitForReplies());
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_EQ(state.token(), c.loggedIn ? std::optional<std::string>("tok-9") : std::nullopt);
        EXPECT_EQ(state.phoneNumber(), c.loggedIn ? std::optional<std::string>("13800000001") : std::nullopt);
        EXPECT_EQ(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"),
                  c.loggedIn && c.autoLogin);
        EXPECT_EQ(savedAccounts(), c.saved);
        // It leaves 0.3 s after a login, and stays otherwise.
        environment_.advance(0.29);
        EXPECT_TRUE(login->presentingViewController());
        environment_.advance(1);
        EXPECT_EQ(login->presentingViewController() == nullptr, c.loggedIn);
        if (!c.loggedIn) {
            login->navigationController()->dismissViewController(false);
            environment_.advance(2);
        }
    }
}

TEST_F(LoginTest, BackDismissesAndLeavesTheLoginStateAsItWas) {
    auto login = present();
    const auto item = login->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item && item->customView);
    ASSERT_TRUE(driver_->tap(*item->customView));
    environment_.advance(1);
    EXPECT_FALSE(login->presentingViewController());
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().token());
    EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace
}  // namespace marlevo
